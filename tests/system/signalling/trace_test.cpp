// What a developer reads of the signalling in the trace.
#include <cctype>
#include <functional>
#include <set>
#include <sstream>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using testing::HasSubstr;
using testing::Not;

// Drives a registered telephone with key presses, hook and link changes and orders from the
// server, then searches its console for the trace lines they should leave. The tests set the spy
// level through the shell, clear the console, act and then look, in that order, because the
// searches run over everything on the console since the last clearing. Tests on SignallingTrace
// run once; those on OrderTrace run for each dialect and choose between two lists of expected
// lines with is_kp(). Their tables are walked in sequence on one telephone, so what a row leaves
// behind can matter to the next.
constexpr std::uint8_t kRrQuestion = 114;
// The answer carries the same number as the question; the two constants differ only in direction,
// one being sent as an order and the other looked up among the reports the server received.
constexpr std::uint8_t kRrAnswer = 114;

using SignallingTrace = Registered;

// Each message the telephone sends is traced by its name, but for the answers to the server's
// frequent questions, which would drown the rest.
TEST_F(SignallingTrace, NamesEachMessageSentButTheAnswersToTheServersQuestions) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  // Cleared after the shell command, so that what the command printed is not searched along with
  // the trace of the key.
  phone().history().console.clear();
  phone().press("1");
  lab.run(500ms);
  // The name is set to the right in twenty columns: five spaces and the fifteen characters of
  // WIDE_EVENT_DATA.
  EXPECT_THAT(phone().console(), HasSubstr("KP: [     WIDE_EVENT_DATA]  ========> "));

  phone().history().console.clear();
  server.forget_reports();
  order(large(kRrQuestion, ""));
  // Proves that the answer really was sent, so that the missing arrow below means an untraced
  // message and not a silent telephone. The earlier reports were forgotten to make this count
  // exactly one.
  EXPECT_EQ(server.reports(kRrAnswer).size(), 1U);
  EXPECT_THAT(phone().console(), Not(HasSubstr("========> ")));
}

// Each server message is traced with the name of its id as it arrives; an id without a name with
// none. (Those that register the telephone or start a call are left out here.)
TEST_F(SignallingTrace, NamesEachMessageAsItArrives) {
  // An empty name expects empty brackets, so id 16 must print "<========   [][16] ". Names are
  // compared letter by letter and have to be spelled here exactly as the telephone prints them.
  const std::pair<int, const char*> names[] = {
      {0, "LARGE_INITIAL_IND"},
      {2, "LARGE_CALL_RESP"},
      {3, "LARGE_CALL_STATUS"},
      {4, "LARGE_IDLE_STATUS"},
      {5, "LARGE_CALL_NUMBER"},
      {6, "LARGE_CALL_NAME"},
      {7, "LARGE_DIAL_NUMBER"},
      {8, "LARGE_DIAL_NAME"},
      {9, "LARGE_PHONE_DB0"},
      {10, "LARGE_PHONE_DB1"},
      {11, "LARGE_PHONE_DB2"},
      {12, "LARGE_PHONE_DB3"},
      {13, "LARGE_ONOFF_DISP"},
      {14, "LARGE_PMSG_TXT"},
      {15, "LARGE_VDIAL_NUMBER"},
      {16, ""},
      {17, "LARGE_SOFT_MENU"},
      {18, "LARGE_SOFT_LIST"},
      {19, "LARGE_PROG_KEY"},
      {20, ""},
      {21, "LARGE_KEY_ENBLOC"},
      {22, "LARGE_CONF_START"},
      {23, "LARGE_CONF_END"},
      {24, "LARGE_CONF_GROUP"},
      {25, ""},
      {26, "LARGE_CONF_STATUS"},
      {27, ""},
      {28, "LARGE_CONF_TRANS"},
      {29, "LARGE_IDLE_SCREEN"},
      {31, "LARGE_SPOT_NEWS"},
      {32, "LARGE_SPOT_CALL"},
      {33, ""},
      {34, "LARGE_TEXT_MSG"},
      {35, "LARGE_TEXT_RECV"},
      {36, "LARGE_TEXT_START"},
      {37, "LARGE_SMS_RECV"},
      {38, "LARGE_SMS_SEND"},
      {39, "LARGE_SMS_OPEN"},
      {40, "LARGE_SMS_CLEAR"},
      {41, "LARGE_SMS_TEXT"},
      {42, "LARGE_SMS_ALLREQ"},
      {43, ""},
      {49, "LARGE_SYS_RESET"},
      {50, "LARGE_SMS_CANCEL"},
      {52, "LARGE_CALL_DICONNECT"},
      {53, "LARGE_MISSED_CALL"},
      {55, "LARGE_SPOT_CHOICE"},
      {56, ""},
      {57, "LARGE_SPOT_INFO"},
      {58, "LARGE_EXEC_STATE"},
      {59, "LARGE_EXEC_FIXED"},
      {60, "LARGE_EXEC_DATA"},
      {61, ""},
      {62, "LARGE_ERROR_RESP"},
      {63, "LARGE_DISP_INFO"},
      {64, "LARGE_SMS_SENDED"},
      {65, ""},
      {66, "LARGE_SMS_CANCELED"},
      {67, "LARGE_BGM_STATE"},
      {71, "LARGE_IDLE_DISP"},
      {72, "LARGE_TEXT_READ"},
      {73, "LARGE_AOM_DISP"},
      {80, "LARGE_VIDEO_CONN"},
      {101, "LARGE_ICON_STATUS"},
      {102, "LARGE_LCDKEY_MODE"},
      {103, "LARGE_VOL_WINDOW"},
      {104, "LARGE_VIDEO_RESEND"},
      {110, "LARGE_LOGOUT_RESP"},
      {111, "LARGE_LOGOUT_REQ"},
      {114, ""},
      {118, "LARGE_SOFT_IDLE"},
      {130, ""},
  };
  // The normal family numbers its messages separately, hence a second table: id 15 is
  // NORMAL_DGP_DATE here but LARGE_VDIAL_NUMBER above.
  const std::pair<int, const char*> normal_names[] = {
      {14, ""},
      {15, "NORMAL_DGP_DATE"},
      {16, "NORMAL_DURATION"},
      {17, "NORMAL_LED"},
      {18, "NORMAL_DGP_MSG"},
      {19, "NORMAL_DGP_LCD"},
      {20, "NORMAL_DGP_TONE"},
      {21, "NORMAL_DGP_VOL"},
      {22, "NORMAL_DGP_BRNG"},
      {23, "NORMAL_DGP_BTON"},
      {24, "NORMAL_DGP_RING"},
      {25, "NORMAL_DGP_INST"},
      {34, "NORMAL_DGP_RINGLED"},
      {37, "NORMAL_PAGE_ALL"},
      {62, "NORMAL_DISP_INFO"},
      {71, "NORMAL_DSP_VALUE"},
      {143, ""},
  };
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  for (const auto& [id, name] : normal_names) {
    phone().history().console.clear();
    server.send(address_of(201), normal(static_cast<std::uint8_t>(id), zeros(8)));
    lab.run(100ms);
    EXPECT_TRUE(
        phone().has_printed("<========   [" + std::string(name) + "][" + std::to_string(id) + "] "))
        << id;
  }
  for (const auto& [id, name] : names) {
    phone().history().console.clear();
    server.send(address_of(201), large(static_cast<std::uint8_t>(id), zeros(8)));
    lab.run(100ms);
    EXPECT_TRUE(
        phone().has_printed("<========   [" + std::string(name) + "][" + std::to_string(id) + "] "))
        << id;
  }
  // The name table of the large family ends at 159, and so does its trace.
  for (const int id : {160, 170, 171, 173, 176, 200}) {
    // Without this clearing the heading of id 130, the last of the table above, would still be on
    // the console and the first check for no arrow would fail.
    phone().history().console.clear();
    server.send(address_of(201), large(static_cast<std::uint8_t>(id), zeros(8)));
    lab.run(100ms);
    EXPECT_FALSE(phone().has_printed("<========")) << id;
  }
  // The other side of the boundary: 159 has no name but is still traced, with empty brackets,
  // while 160 above leaves no heading.
  phone().history().console.clear();
  server.send(address_of(201), large(159, zeros(8)));
  lab.run(100ms);
  EXPECT_TRUE(phone().has_printed("<========   [][159] "));
}

// A developer may have each datagram heard dumped, sixteen bytes a line under a heading of
// columns; of an audio order, only what comes before the call's keys.
TEST_F(SignallingTrace, ADeveloperMayHaveEachDatagramDumpedButACallsKeys) {
  // The pattern for the audio order below repeats this width as -{55}, so the two must change
  // together.
  const std::string rule(55, '-');
  const std::string heading = "      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n" + rule;
  // The level is 0 here, so the dump has to appear without the trace of message names.
  phone().shell(R"(dbgcmd "set sys spylevel 0")");
  phone().shell("kp_show_status 0, 2");
  phone().history().console.clear();
  order(large(49, "01 02 03 04 05 06 07 08"));
  EXPECT_THAT(phone().console(), HasSubstr("Receive MSG DATA"));
  // Twelve octets precede the payload: the sixth, 0x14, is the total of 12 + 8 = 20, and the
  // twelfth, 0x31, is the id 49. The first line therefore ends with payload octet 04, and the line
  // at 0010 holds the remaining four. A space follows the last octet too.
  EXPECT_THAT(phone().console(),
              HasSubstr(heading + "\n0000  7e 80 00 00 00 14 00 00 00 00 11 31 01 02 03 04 " +
                        "\n0010  05 06 07 08 \n" + rule + "\n"));
  // Orders as long as an audio order's are dumped whole.
  order({large(49, zeros(60)), normal(51, zeros(60))});
  // Sixty octets reach beyond payload byte 52, where the hiding starts in an audio order. The
  // second order also has the number 51 of the audio order, but in the normal family, so hiding by
  // number alone would fail here.
  EXPECT_THAT(phone().console(), Not(HasSubstr("**")));

  phone().history().console.clear();
  order(lab::order::start_media(lab::Dialect::kp, {.srtp = lab::Srtp::tag80},
                                {kServerAddress, 9100}, lab::SrtpKey{0xA1, 0xB2},
                                lab::SrtpKey{0xC3, 0xD4}));
  // Its 126 bytes, from byte 52 of its payload on.
  std::string hidden;
  // Payload byte 52 comes after the twelve octets in front, at 12 + 52 = 64 = 0x40, which is the
  // start of a dump line. The lines are 0040 to 0070, and the last holds 126 - 112 = 14 octets.
  for (int offset = 0x40; offset < 126; offset += 16) {
    // A decimal digit serves for the hexadecimal offset because offset / 16 runs only from 4 to 7;
    // from 0xa0 on it would no longer match the dump. The asterisks are escaped because the text
    // becomes part of a regular expression.
    hidden += "\n00" + std::to_string(offset / 16) + "0  ";
    for (int byte = offset; byte < std::min(offset + 16, 126); ++byte) hidden += "\\*\\* ";
  }
  // The line at 0030 must still be readable and be followed directly by the hidden lines and the
  // closing rule, which pins both where the hiding begins and that it lasts to the end.
  EXPECT_THAT(phone().console(),
              testing::ContainsRegex("\n0030  ([0-9a-f]{2} ){16}" + hidden + "\n-{55}\n"));
  order(lab::order::stop_media());

  phone().shell("LOW_RX_MESSEAGE_DEBUG = 0");
  phone().history().console.clear();
  // The same order as at the start of the test, so that the switch is the only difference between
  // a dump and none.
  order(large(49, "01 02 03 04 05 06 07 08"));
  EXPECT_THAT(phone().console(), Not(HasSubstr(rule)));
}

/// A line of the trace, after its time; or, ending with a line break, a text printed as it is.
bool has_printed(const lab::Telephone& phone, std::string_view line) {
  // A text with its own line break has no time in front, so it is left to the telephone's plain
  // search.
  if (line.ends_with('\n')) return phone.has_printed(line);
  const std::string& console = phone.console();
  // The bracket in front and the line break behind make the match cover the whole text: "RTP Stop"
  // is sought as "] : RTP Stop\r\n", and a field expected to be 2 is not found in one that reads
  // 21.
  const std::string traced = "] : " + std::string(line) + "\r\n";
  for (std::size_t at = console.find(traced); at != std::string::npos;
       at = console.find(traced, at + 1)) {
    // The digit before the bracket is the end of the time; a hit without one is passed over and
    // the search goes on one character later. The check of at guards the index, and the cast is
    // needed because isdigit is undefined for negative values.
    if (at > 0 && std::isdigit(static_cast<unsigned char>(console[at - 1])) != 0) return true;
  }
  return false;
}

using OrderTrace = InEachDialect<Registered>;
// Runs each OrderTrace test once per dialect; is_kp() and GetParam() tell the test which one it is
// in.
INSTANTIATE_TEST_SUITE_P(Both, OrderTrace, kDialects, dialect_name);

// A developer reads of each order the fields that matter to it, as it arrives; some only in one
// dialect.
TEST_P(OrderTrace, EachOrderShowsItsFields) {
  // The payload of an audio order that stops a call: codec 2, from 10.1.2.3 port 4660, reports to
  // 10.9.8.7 port 5000 every 7 RTCP reports, node 9, a telephone at the far end, call type 5.
  const std::string audio = "02 02 0a010203 1234" + zeros(8) + "0a090807 1388 0007 09 00 00 01" +
                            zeros(4) + "05" + zeros(19);
  const struct {
    lab::Order order;
    // A line in both lists is expected in both dialects; a line in just one must be missing in the
    // other. The empty list of LARGE_SPOT_NEWS thus demands that HXR prints none of the three
    // lines that KP does.
    std::vector<std::string> kp, hxr;
  } rows[] = {
      {large(49, "07"),
       {"KP: large_sys_reset", "    - reset_type : 7"},
       {"KP: large_sys_reset", "    - reset_type : 7"}},
      {normal(71, zeros(16) + "02 03 b8 ffffffffffffffff"),
       {"KP: normal_dsp_value", "    - frame_size    : 2(x10ms)", "    - jitter_size   : 3(x10ms)",
        "    - tos           : 184(x10ms)"},
       {"KP: normal_dsp_value", "    - frame_size    : 2(x10ms)", "    - jitter_size   : 3(x10ms)",
        "    - tos           : 184(x10ms)"}},
      {normal(23, "00 04"),
       {"KP: normal_dgp_bton", "    - kind_tone : 4"},
       {"KP: normal_dgp_bton", "    - kind_tone : 4"}},
      {normal(22, "00 03"),
       {"KP: normal_dgp_brng", "    - kind_tone : 3"},
       {"KP: normal_dgp_brng", "    - kind_tone : 3"}},
      {normal(62, "01 02 00 00 05"),
       {"KP: normal_disp_info", "    - sub_id    : 1", "    - serv_type : 2", "    - command   : 0",
        "    - position  : 5", "spot news stop!!!\n"},
       {"KP: normal_disp_info", "    - sub_id    : 1", "    - serv_type : 2", "    - command   : 0",
        "    - position  : 5"}},
      {normal(62, "00 00 01 00 00"),
       {"    - command   : 1", "spot news started!!!\n"},
       {"    - command   : 1"}},
      {large(31, "0005 'Hello'"),
       {"KP: large_spot_news", "length = 5, news[0]     = 0x48", "news          = Hello"},
       {}},
      {normal(15, "00 00 03 1e 0c 09 00 00 1a"),
       {"dgp_date normal_dgp_date->week = 3\n"},
       {"dgp_date normal_dgp_date->week = 3\n"}},
      {large(51, audio),
       {"KP: large_audio_ctrl", "    - command  : 2", "    - codec    : 2",
        "    - dest ip  : 10.1.2.3", "    - dest port: 4660", "    - call type: 5", "RTP Stop"},
       {"HXR: Opposite devicde type = IPP", "KP: large_audio_ctrl", "    - command  : 2",
        "    - codec    : 2", "    - dest ip  : 10.1.2.3", "    - dest port: 4660",
        "    - call type: 5", "    - qos_server_ip : a090807", "    - qos_server_port: 5000",
        "    - rtcp_count: 7", "    - node_number: 9", "RTP Stop"}},
      {lab::order::start_media(GetParam(), {}, {kServerAddress, 9100}),
       {"\nRTP START : dest ip(192.168.100.2)\n"},
       {"HXR: Opposite devicde type = IPP", "\nRTP START : dest ip(192.168.100.2)\n"}},
      {lab::order::stop_media(), {"RTP Stop"}, {"RTP Stop"}},
  };
  phone().shell(R"(dbgcmd "set sys spylevel 0")");
  // The rows share one telephone and run in sequence: the last one stops the audio that the one
  // before it starts.
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.order.payload));
    phone().history().console.clear();
    order(row.order);
    for (const std::string& line : is_kp() ? row.kp : row.hxr) {
      EXPECT_TRUE(has_printed(phone(), line)) << line;
    }
    for (const std::string& line : is_kp() ? row.hxr : row.kp) {
      // Skips lines the dialects share. For the first order with id 62, HXR must lack "spot news
      // stop!!!" but may of course print the sub_id line, which it was just required to show.
      if (std::ranges::count(is_kp() ? row.kp : row.hxr, line) == 0) {
        EXPECT_FALSE(has_printed(phone(), line)) << line;
      }
    }
  }
}

// Each of the server's switches is traced by its name, also those that only HXR acts on; a code
// beyond them by none.
TEST_P(OrderTrace, EachSwitchShowsItsName) {
  // The position in the array is the code of the switch, from 0 for SPEAKER ON to 30 for EMIC_OFF,
  // so a name cannot be moved or left out without shifting the rest.
  const char* const names[] = {
      "[HXR] - SPEAKER ON",
      "[HXR] - SPEAKER OFF",
      "[HXR] - MUTE_ON",
      "[HXR] - MUTE_OFF",
      "[HXR] - KTONE_ON",
      "[HXR] - KTONE_OFF",
      "[HXR] - DUR_ON",
      "[HXR] - DUR_OFF",
      "[HXR] - CLKMD_12",
      "[HXR] - CLKMD_24",
      "[HXR] - DATE_KOR_UP",
      "[HXR] - DATE_KOR_LO",
      "[HXR] - DATE_USA_UP",
      "[HXR] - DATE_USA_LO",
      "[HXR] - TIME_ON",
      "[HXR] - TIME_OFF",
      "REQ_VERS",
      "DOR_RLY",
      "SPF_MODE",
      "HFU_MODE",
      "MIC_ON",
      "MIC_OFF",
      "[HXR] - HDSET_ON",
      "[HXR] - HDSET_OFF",
      "[HXR] - OFHK_RING",
      "[HXR] - CURSOR_ON",
      "[HXR] - CURSOR_OFF",
      "[HXR] - PATH_HNDSET",
      "[HXR] - PATH_SPKR",
      "[HXR] - EMIC_ON",
      "[HXR] - EMIC_OFF",
  };
  const std::set<std::string_view> all(std::begin(names), std::end(names));
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  // Seven codes go into an order. With 31 names the last order starts at 28 and carries 28 to 34,
  // of which the final four have no name. The <= would add an order entirely beyond the names if
  // their count were a multiple of seven.
  for (std::size_t first = 0; first <= std::size(names); first += 7) {
    // The braces make two octets, 0 and 7; the 7 equals the number of codes appended below.
    Octets commands{0, 7};
    for (std::size_t code = first; code < first + 7; ++code) {
      commands.push_back(static_cast<std::uint8_t>(code));
    }
    phone().history().console.clear();
    order({lab::kNormal, 18, commands});
    std::vector<std::string_view> expected;
    for (std::size_t code = first; code < std::min(first + 7, std::size(names)); ++code) {
      expected.emplace_back(names[code]);
    }
    // Among the traces of what the switches do.
    std::vector<std::string> named;
    std::istringstream console(phone().console());
    for (std::string line; std::getline(console, line);) {
      const std::size_t at = line.find(" : ");
      // getline removes the line feed but leaves the carriage return, which marks a completed
      // trace line.
      if (at == std::string::npos || !line.ends_with('\r')) continue;
      // Takes what lies between " : " and the carriage return, three characters and one, hence the
      // 4. For "[12] : MIC_ON\r", at is 4 and the size 14, which leaves 14 - 4 - 4 = 6 characters.
      const std::string text = line.substr(at + 3, line.size() - at - 4);
      if (all.contains(text)) named.push_back(text);
    }
    // Demands the names in the sequence of their codes, once each, and no further name for a code
    // beyond the table.
    EXPECT_THAT(named, testing::ElementsAreArray(expected)) << first;
  }
}

// Each event is traced by its name as the client takes it; the network's by what they mean.
TEST_P(OrderTrace, EachEventShowsItsName) {
  const auto event = [](std::string_view name) {
    return "KP:       <======== " + std::string(name);
  };
  // The steps depend on their sequence: the handset is lifted before it is hung up, and the
  // refusal of registration is lifted only after its error has been traced. The actions run in the
  // loop below, not while the table is built.
  const struct {
    std::function<void()> act;
    std::vector<std::string> traced;
  } steps[] = {
      {[&] { phone().press("5"); }, {event("KP_EVENT_KEY_DIGIT")}},
      {[&] { phone().press("F01"); }, {event("KP_EVENT_KEY_FUNCTION")}},
      {[&] { phone().lift(); }, {event("KP_EVENT_HOOK_OFF")}},
      {[&] { phone().hang_up(); }, {event("KP_EVENT_HOOK_ON")}},
      {[&] { phone().press("5", 1s); }, {event("KP_EVENT_KEY_LONG"), event("KP_EVENT_KEY_REPEAT")}},
      {[&] { lab.run(6s); },
       {event("KP_EVENT_LINK_TEST_TIMER"), event("KP_EVENT_LINK_TEST_SUCCESS")}},
      {[&] { order(large(54, "00 00")); }, {"KP: fail link_status in the LARGE_LINK_TEST"}},
      {[&] {
         phone().set_link(lab::Port::lan, false);
         lab.run(1s);
         phone().set_link(lab::Port::lan, true);
         lab.run(1s);
       },
       {"KP: WAN DISCONNECT !!!", "KP: WAN CONNECTTED !!!"}},
      {[&] {
         // The refusal is set before the order that makes the telephone reconnect, so that its new
         // registration meets it. The code differs by dialect, yet both must end in
         // KP_EVENT_AUTH_ERROR.
         server.refuse_with(is_kp() ? 2 : 1);
         order(large(48, "00"));
         lab.run(25s);
       },
       {"####### Server Reconnect Msg Rx ######## \n", event("KP_IDLE"), "KP: Protocol : HXR",
        "server ip = 192.168.100.2, id = 201", event("KP_EVENT_AUTH_ERROR"),
        event("KP_EVENT_PHONE_START_TIMER")}},
      {[&] {
         server.refuse_with(0);
         // A failed ASSERT leaves only this lambda, so the loop still goes on to check the step's
         // trace lines.
         ASSERT_TRUE(comes_to_show(phone(), "Extension 201"));
       },
       {event("KP_EVENT_PHONE_START_SUCCESS")}},
  };
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  for (const auto& step : steps) {
    phone().history().console.clear();
    step.act();
    // The lines are looked up one by one, so their sequence on the console is not checked.
    for (const std::string& line : step.traced) EXPECT_TRUE(has_printed(phone(), line)) << line;
  }
}

// The ring lamp shows the ring, the busy state and the message state in that precedence; the trace
// tells which it shows after each order. In HXR each lamp order is traced by its line.
TEST_P(OrderTrace, EachLampOrderShowsWhatTheRingLampShows) {
  const auto kp_lamp = [](std::uint8_t index, std::uint8_t attribute) {
    // The value 0x08 leaves a lamp as it was: the second step gives it to lamp 95 and still
    // expects BUSY(1), and the third gives it to lamp 94 and still expects MSG(1). The index must
    // stay below 128.
    Octets all(128, 0x08);
    all[index] = attribute;
    return lab::Order{lab::kLarge, 30, all};
  };
  // In KP the steps build up one state. Lamp 95 turns busy on; lamp 94 adds a message, which is
  // noted but stays hidden behind busy; busy going off brings the message out; a ring hides it
  // again, and the end of the ring restores it with its type 7. In HXR the lamp orders leave those
  // states at 0 and are traced by line, counted from 1: 0x5f is 95 and prints as LINE96.
  const struct {
    lab::Order kp_order, hxr_order;
    // Lines in absent must be missing in both dialects, whereas those in kp and hxr are ruled out
    // only for the other dialect.
    std::vector<std::string> kp, hxr, absent;
  } steps[] = {
      {kp_lamp(95, 0x03),
       large(30, "5f 03"),
       {"[LED]: RINGLED_BUSY(type=3)", "[LED]: [RING-BUSY]RING(0), BUSY(1), MSG(0)"},
       {"[LINE96] Color:0, Status:3\n"}},
      {kp_lamp(94, 0x47),
       large(30, "5e 47"),
       {"[LED]: [RING-MSG]RING(0), BUSY(1), MSG(1)"},
       {"[LINE95] Color:1, Status:7\n"},
       {"[LED]: RINGLED_MSG(type=7)", "[LED]: RINGLED_BUSY(type=3)"}},
      {kp_lamp(95, 0x00),
       large(30, "00 c8"),
       {"[LED]: RINGLED_MSG(type=7)", "[LED]: [RING-BUSY]RING(0), BUSY(0), MSG(1)"},
       {},
       {"[LINE1] "}},
      {normal(34, "00 01 5e"),
       normal(34, "00 01 5e"),
       {"[LED]: [RING-RING]RING(1), BUSY(0), MSG(1)"},
       {"[LED]: [RING-RING]RING(0), BUSY(0), MSG(0)"},
       {"[LED]: RINGLED_MSG(type=7)"}},
      {normal(34, "00 00 5e"),
       normal(34, "00 00 5e"),
       {"[LED]: RINGLED_MSG(type=7)", "[LED]: [RING-RING]RING(0), BUSY(0), MSG(1)"},
       {"[LED]: [RING-RING]RING(0), BUSY(0), MSG(0)"}},
  };
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::PrintToString(is_kp() ? step.kp_order.payload : step.hxr_order.payload));
    phone().history().console.clear();
    order(is_kp() ? step.kp_order : step.hxr_order);
    const std::vector<std::string>& lines = is_kp() ? step.kp : step.hxr;
    for (const std::string& line : lines) EXPECT_TRUE(has_printed(phone(), line)) << line;
    for (const std::string& line : is_kp() ? step.hxr : step.kp) {
      if (std::ranges::count(lines, line) == 0) {
        EXPECT_FALSE(has_printed(phone(), line)) << line;
      }
    }
    for (const std::string& line : step.absent) {
      // Uses the telephone's own search because an entry may be a mere fragment, such as "[LINE1]
      // ", which the whole-line search would not find even if it were there.
      EXPECT_FALSE(phone().has_printed(line)) << line;
    }
  }
}

}  // namespace
}  // namespace tests::signalling
