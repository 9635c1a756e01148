// What a developer reads of the signalling in the trace.
#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr std::uint8_t kRrQuestion = 114;
constexpr std::uint8_t kRrAnswer = 114;

using SignallingTrace = Registered;

// Each message the telephone sends is traced by its name, but for the answers to the server's
// frequent questions, which would drown the rest.
TEST_F(SignallingTrace, NamesEachMessageSentButTheAnswersToTheServersQuestions) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  phone().history().console.clear();
  phone().press("1");
  lab.run(500ms);
  EXPECT_THAT(phone().console(), HasSubstr("KP: [     WIDE_EVENT_DATA]  ========> "));

  phone().history().console.clear();
  server.forget_reports();
  order(large(kRrQuestion, ""));
  EXPECT_EQ(server.reports(kRrAnswer).size(), 1U);
  EXPECT_THAT(phone().console(), Not(HasSubstr("========> ")));
}

// Each server message is traced with the name of its id as it arrives; an id without a name with
// none. (Those that register the telephone or start a call are left out here.)
TEST_F(SignallingTrace, NamesEachMessageAsItArrives) {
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
    phone().history().console.clear();
    server.send(address_of(201), large(static_cast<std::uint8_t>(id), zeros(8)));
    lab.run(100ms);
    EXPECT_FALSE(phone().has_printed("<========")) << id;
  }
  phone().history().console.clear();
  server.send(address_of(201), large(159, zeros(8)));
  lab.run(100ms);
  EXPECT_TRUE(phone().has_printed("<========   [][159] "));
}

// A developer may have each datagram heard dumped, sixteen bytes a line under a heading of
// columns; of an audio order, only what comes before the call's keys.
TEST_F(SignallingTrace, ADeveloperMayHaveEachDatagramDumpedButACallsKeys) {
  const std::string rule(55, '-');
  const std::string heading = "      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n" + rule;
  phone().shell(R"(dbgcmd "set sys spylevel 0")");
  phone().shell("kp_show_status 0, 2");
  phone().history().console.clear();
  order(large(49, "01 02 03 04 05 06 07 08"));
  EXPECT_THAT(phone().console(), HasSubstr("Receive MSG DATA"));
  EXPECT_THAT(phone().console(),
              HasSubstr(heading + "\n0000  7e 80 00 00 00 14 00 00 00 00 11 31 01 02 03 04 " +
                        "\n0010  05 06 07 08 \n" + rule + "\n"));
  // Orders as long as an audio order's are dumped whole.
  order({large(49, zeros(60)), normal(51, zeros(60))});
  EXPECT_THAT(phone().console(), Not(HasSubstr("**")));

  phone().history().console.clear();
  order(lab::order::start_media(lab::Dialect::kp, {.srtp = lab::Srtp::tag80},
                                {kServerAddress, 9100}, lab::SrtpKey{0xA1, 0xB2},
                                lab::SrtpKey{0xC3, 0xD4}));
  // Its 126 bytes, from byte 52 of its payload on.
  std::string hidden;
  for (int offset = 0x40; offset < 126; offset += 16) {
    hidden += "\n00" + std::to_string(offset / 16) + "0  ";
    for (int byte = offset; byte < std::min(offset + 16, 126); ++byte) hidden += "\\*\\* ";
  }
  EXPECT_THAT(phone().console(),
              testing::ContainsRegex("\n0030  ([0-9a-f]{2} ){16}" + hidden + "\n-{55}\n"));
  order(lab::order::stop_media());

  phone().shell("LOW_RX_MESSEAGE_DEBUG = 0");
  phone().history().console.clear();
  order(large(49, "01 02 03 04 05 06 07 08"));
  EXPECT_THAT(phone().console(), Not(HasSubstr(rule)));
}

}  // namespace
}  // namespace tests::signalling
