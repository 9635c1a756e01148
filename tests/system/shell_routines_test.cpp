// Whatever is typed at "-> ", the telephone neither crashes nor stops its clock.
#include <map>
#include <sstream>
#include <utility>

#include "tests/support/registered.h"
#include "tests/system/shell_symbols.h"

namespace tests {
namespace {

using testing::HasSubstr;

/// A letter for each argument: 'n' for a number, 't' for a text.
using Shape = std::string;

const std::string kLongText = '"' + std::string(600, 'x') + '"';
const std::vector<std::string> kNumbers{"1", "-1", "200", "65535", "0x7fffffff", "0x80000000"};
const std::vector<std::string> kTexts{R"("x")",        R"("%s%n%s")", R"("999.1.1.1")",
                                      R"("10.1.1.1")", R"("/../")",   kLongText};

/// The symbols are dealt out to this many tests, which can run side by side.
constexpr std::size_t kShares = 8;

class ShellSymbols : public WithCallServer, public testing::WithParamInterface<std::size_t> {
 protected:
  /// Some routines read and write any address.
  ShellSymbols() { allow_bus_errors(); }

  lab::Telephone& phone() {
    if (phone_ == nullptr) {
      // The server has not forgotten the last one yet, and would refuse its number.
      phone_ = &start_registered(201 + static_cast<int>(lab.telephones().size()));
    }
    return *phone_;
  }

  /// Returns false when the shell refuses the arguments. A telephone that has restarted, or whose
  /// shell is still busy, gives way to a new one.
  bool type(const std::string& line) {
    lab::Telephone& used = phone();
    last_line_ = line;
    used.history().console.clear();
    used.type(line + '\n');
    const bool prompted = comes_to_prompt(used);
    if (used.has_printed("wrong arguments for")) return false;
    if (prompted) lab.run(20ms);  // For the tasks that the routine has written to.
    if (!prompted || !used.history().resets.empty()) discard_phone();
    return true;
  }

  /// Reads each piece of the console once, for some routines print megabytes.
  bool comes_to_prompt(const lab::Telephone& used) {
    constexpr std::string_view kPrompt = "\n-> ";
    std::size_t read = 0;
    return lab.run_until(
        [&] {
          const std::size_t from = std::exchange(read, used.console().size());
          return used.console().find(kPrompt, from - std::min(from, kPrompt.size())) !=
                 std::string::npos;
        },
        3s);
  }

  void discard_phone() { std::exchange(phone_, nullptr)->switch_off(); }

  /// The arguments before `first_wrong` are 0 or empty, so that a check of an early one, such as a
  /// channel, does not shield the others.
  bool call(const std::string& name, const Shape& shape, std::size_t first_wrong = SIZE_MAX,
            std::size_t choice = 0) {
    std::string line = name;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const bool number = shape[i] == 'n';
      line += i == 0 ? " " : ", ";
      line += i < first_wrong ? (number ? "0" : R"("")") : (number ? kNumbers : kTexts)[choice];
    }
    return type(line);
  }

  /// Tries ever longer lists until one is taken, and lengthens that one as far as it goes.
  Shape find_shape(const std::string& name) {
    std::vector<Shape> shapes{""};
    std::size_t tried = 0;
    for (; !call(name, shapes[tried]); ++tried) {
      if (shapes[tried].size() > 6) throw std::runtime_error("no arguments are taken");
      for (const char kind : {'t', 'n'}) shapes.push_back(shapes[tried] + kind);
    }
    for (Shape shape = shapes[tried];;) {
      if (call(name, shape + 't')) {
        shape += 't';
      } else if (call(name, shape + 'n')) {
        shape += 'n';
      } else {
        return shape;
      }
    }
  }

  void misuse_routine(const std::string& name) {
    const Shape shape = find_shape(name);
    for (std::size_t first_wrong = 0; first_wrong < shape.size(); ++first_wrong) {
      for (std::size_t choice = 0; choice < kNumbers.size(); ++choice) {
        call(name, shape, first_wrong, choice);
      }
    }
  }

  void misuse_variable(const std::string& name) {
    for (const std::string& number : kNumbers) type(name + " = " + number);
  }

  /// The lab throws when a telephone dies or stops answering.
  void misuse(const std::string& name, bool routine) {
    try {
      routine ? misuse_routine(name) : misuse_variable(name);
      lab.run(1s);
    } catch (const std::runtime_error& error) {
      ADD_FAILURE() << last_line_.substr(0, 100) << ": " << error.what();
      if (phone_ != nullptr) discard_phone();
    }
  }

 private:
  lab::Telephone* phone_ = nullptr;
  std::string last_line_;
};

TEST_P(ShellSymbols, SurviveMissingAndWrongArguments) {
  std::istringstream listing(phone().shell("lkup"));
  std::size_t count = 0;
  for (std::string name, address, kind; listing >> name >> address >> kind && address != "=";) {
    if (count++ % kShares == GetParam()) misuse(name, kind == "routine");
  }
  EXPECT_GT(count, 400U) << "the listing was not read to its end";
}

INSTANTIATE_TEST_SUITE_P(Every, ShellSymbols, testing::Range(std::size_t{0}, kShares));

using ShellListing = Registered;

TEST_F(ShellListing, OffersEachRoutineAndVariableByItsName) {
  std::istringstream listing(phone().shell("lkup"));
  std::map<std::string, std::string> kinds;
  for (std::string name, address, kind; listing >> name >> address >> kind && address != "=";) {
    kinds[name] = kind;
  }
  for (const std::string_view name : kShellRoutines) {
    EXPECT_EQ(kinds[std::string(name)], "routine") << name;
  }
  for (const std::string_view name : kShellVariables) {
    EXPECT_EQ(kinds[std::string(name)], "variable") << name;
  }
}

using AddressRoutines = Registered;

// A developer checks a typed address, in which a star stands for a dot as on the keypad, and the
// words that the show and set commands take.
TEST_F(AddressRoutines, TheShellChecksAnAddressTypedWithStarsOrDots) {
  const struct {
    const char* routine;
    const char* text;
    int valid;
  } cases[] = {
      {"check_ip_format", "192*168*0*10", 1},
      {"check_ip_format", "1.2.3.4", 1},
      {"check_ip_format", "1*2*3*0", 0},
      {"check_ip_format", "1*2*3", 0},
      {"check_ip_format", "1*2*3*a", 0},
      {"IPisValid", "1.2.3.4", 1},
      {"IPisValid", "1*2*3*4", 0},
      {"IPisValid", "10.0.0.0", 0},
      // The checks of the developer's show and set commands.
      {"check_ip_valid", "1.2.3.4", 1},
      {"check_ip_valid", "1.2.3", 0},
      {"check_ip_valid", "1.2.3.4.", 0},
      {"util_on_off_parse_value", "On", 1},
      {"util_on_off_parse_value", "oFF", 0},
      {"util_on_off_parse_value", "1", 1},
      {"util_on_off_parse_value", "0", 0},
  };
  for (const auto& [routine, text, valid] : cases) {
    EXPECT_THAT(
        phone().shell(std::string(routine) + " \"" + text + "\""),
        testing::HasSubstr("value = " + std::to_string(valid) + " = 0x" + std::to_string(valid)))
        << routine << " " << text;
  }
}

using DeveloperRoutines = Registered;

// The two tables have the shape of the built-in SRTP key tables, each row a line of source text.
TEST_F(DeveloperRoutines, GenMasterKeyPrintsTwoTablesOfRandomBytes) {
  const std::string printed = phone().shell("gen_master_key");
  const auto table = [](const std::string& name, int columns) {
    std::string row = "  \\{0x[0-9a-f]{2}";
    for (int column = 1; column < columns; ++column) row += ", 0x[0-9a-f]{2}";
    row += "\\},\n";
    std::string rows;
    for (int each = 0; each < 128; ++each) rows += row;
    return "unsigned char " + name + "\\[128\\]\\[" + std::to_string(columns) + "\\] = \\{\n" +
           rows + "\\};\n";
  };
  EXPECT_THAT(printed, testing::MatchesRegex(table("srtp_master_key", 16) +
                                             table("srtp_master_salt_key", 14) + "value = .*"));
}

// The address, gateway, mask and name server, after the link configuration; each missing setting
// is first written with its default, and one that is there is kept.
TEST_F(DeveloperRoutines, GetNetworkInfoWritesMissingSettingsWithTheirDefaults) {
  for (const char* key : {"IPA", "SUBNET_MASK", "IPA_GATEWAY"}) {
    phone().shell("sys_unsetenv \"" + std::string(key) + '"');
  }
  phone().shell(R"(sys_setenv "DNS1", "10.0.0.2")");
  EXPECT_THAT(phone().shell("get_network_info"),
              HasSubstr("value = \"192.168.100.10 192.168.100.1 255.255.255.0 10.0.0.2 \""));
  EXPECT_TRUE(comes_to_print(phone(), "Port 1(LAN) Link UP", 1s));
  phone().shell(R"(sys_unsetenv "DNS1")");
  EXPECT_THAT(phone().shell("get_network_info"), HasSubstr(" 255.255.255.0 0.0.0.0 \""));
  const lab::Settings written{{"IPA", "192.168.100.10"},
                              {"SUBNET_MASK", "255.255.255.0"},
                              {"IPA_GATEWAY", "192.168.100.1"},
                              {"DNS1", "0.0.0.0"}};
  for (const auto& [key, value] : written) EXPECT_EQ(phone().setting(key), value) << key;
}

/// The priority that the task list gives a task, or -1.
int priority_of(lab::Telephone& phone, const std::string& task) {
  std::istringstream listing(phone.shell("i"));
  for (std::string line; std::getline(listing, line);) {
    std::istringstream fields(line);
    std::string name, id;
    int priority = 0;
    if (fields >> name >> id >> priority && name == task) return priority;
  }
  return -1;
}

// The start puts the network task first and the log task low; the shell starts low once the
// network is up; a developer moves it and the log task up or down.
TEST_F(DeveloperRoutines, PrioritySettersMoveTheShellAndTheLogTask) {
  EXPECT_TRUE(phone().has_printed("[BOOTMSG] Shell priority set to low !!!\n"));
  EXPECT_EQ(priority_of(phone(), "tShell"), 22);
  EXPECT_EQ(priority_of(phone(), "tMVX_LCD"), 20);
  EXPECT_EQ(priority_of(phone(), "tNetTask"), 1);
  EXPECT_EQ(priority_of(phone(), "tLogTask"), 70);
  const struct {
    const char* routine;
    const char* task;
    int priority;
  } steps[] = {
      {"sys_set_shell_high", "tShell", 1},
      {"sys_set_log_low", "tLogTask", 70},
      {"sys_set_shell_low", "tShell", 22},
      {"sys_set_log_high", "tLogTask", 0},
  };
  for (const auto& [routine, task, priority] : steps) {
    EXPECT_THAT(phone().shell(routine), HasSubstr("value = 1 = 0x1")) << routine;
    EXPECT_EQ(priority_of(phone(), task), priority) << routine;
  }
}

// The accessors of the application's control block, as a developer reads them.
TEST_F(DeveloperRoutines, TheApplicationsAccessorsReadItsControlBlock) {
  const std::pair<const char*, const char*> answers[] = {
      {"app_get_network_mode", "value = 1 = 0x1"},
      {"app_get_pnp_enable", "value = 0 = 0x0"},
      {"app_get_system_ip", "value = \"192.168.100.2\""},
      {"app_get_phone_id", "value = \"201\""},
      {"is_rtp_run", "value = 0 = 0x0"},
      {"get_conflict_flag", "value = 0 = 0x0"},
      {"app_get_link_status", "value = 1 = 0x1"},
      {"app_start_network_config",
       "[BOOTMSG] Network configuration already created.\nvalue = 0 = 0x0"},
  };
  for (const auto& [routine, answer] : answers) {
    EXPECT_THAT(phone().shell(routine), HasSubstr(answer)) << routine;
  }
  phone().shell(R"(sys_setenv "IMAGE1_VER", "0103")");
  phone().shell(R"(sys_setenv "IMAGE2_VER", "0207")");
  for (const auto& [bank, version] : {std::pair{"1", "0103"}, {"2", "0207"}, {"0", "0207"}}) {
    phone().shell(std::string(R"(sys_setenv "IMAGE_INDEX", ")") + bank + '"');
    EXPECT_THAT(phone().shell("app_get_phone_ver"),
                HasSubstr(std::string("value = \"") + version + '"'))
        << bank;
  }
}

// While the main task is held, its queue takes twenty messages and refuses the next; that many
// waiting is no reason to restart the task, and once free it handles each in turn.
TEST_F(DeveloperRoutines, TheMainQueueHoldsTwentyMessagesWhileTheMainTaskIsHeld) {
  constexpr const char* kUnknown = "cm_send_to_uiu_message 77, 0, 0";
  phone().shell("taskSuspend \"tMVX_MAIN\"");
  for (int sent = 0; sent < 20; ++sent) {
    ASSERT_THAT(phone().shell(kUnknown), HasSubstr("value = 1 = 0x1")) << sent;
  }
  // The refusal and the count are logged, by the log task.
  EXPECT_THAT(phone().shell(kUnknown), HasSubstr("value = 0 = 0x0"));
  EXPECT_TRUE(
      comes_to_print(phone(), "[cm_send_to_uiu_message()]Queue error(rc=0, count=20)\n", 1s));
  EXPECT_THAT(phone().shell("cm_message_count"), HasSubstr("value = 20 = 0x14"));
  EXPECT_THAT(phone().shell(R"(cm_check_message "probe", 1)"), HasSubstr("value = 1 = 0x1"));
  EXPECT_TRUE(comes_to_print(phone(), "cm count in the message = 20\n", 1s));
  lab.run(500ms);
  EXPECT_FALSE(phone().has_printed("Successful return"));

  phone().history().console.clear();
  phone().shell("taskResume \"tMVX_MAIN\"");
  lab.run(500ms);
  EXPECT_THAT(phone().shell("cm_message_count"), HasSubstr("value = 0 = 0x0"));
  std::size_t handled = 0;
  const std::string unknown = "????? UIU Task: unknown message(eventid:77, keyId:0)";
  for (std::size_t at = 0; (at = phone().console().find(unknown, at)) != std::string::npos; ++at) {
    ++handled;
  }
  EXPECT_EQ(handled, 20U);
}

// A key timer posts to the main queue past the routers' limit, so that a held main task can have
// more waiting than a ring could have sent; the check then gives the queue a new main task.
TEST_F(DeveloperRoutines, MoreThanTwentyWaitingRestartsTheMainTask) {
  constexpr const char* kUnknown = "cm_send_to_uiu_message 77, 0, 0";
  phone().key_down("5");  // The long-press timer runs out 420 ms after the press is seen.
  lab.run(100ms);
  phone().shell("taskSuspend \"tMVX_MAIN\"");
  for (int sent = 0; sent < 20; ++sent) {
    ASSERT_THAT(phone().shell(kUnknown), HasSubstr("value = 1 = 0x1")) << sent;
  }
  lab.run(500ms);
  ASSERT_THAT(phone().shell("cm_message_count"), HasSubstr("value = 21 = 0x15"));
  EXPECT_THAT(phone().shell(R"(cm_check_message "probe", 0)"), HasSubstr("value = 0 = 0x0"));
  EXPECT_TRUE(
      comes_to_print(phone(), "probe Successful return. cm count in the message = 21\n", 1s));
  EXPECT_FALSE(phone().has_printed("cm count in the message = 21\nprobe")) << "it was not asked to";

  // What waited went with the old task; the new one takes what comes.
  phone().history().console.clear();
  EXPECT_THAT(phone().shell("cm_message_count"), HasSubstr("value = 0 = 0x0"));
  EXPECT_THAT(phone().shell(kUnknown), HasSubstr("value = 1 = 0x1"));
  EXPECT_TRUE(comes_to_print(phone(), "????? UIU Task: unknown message(eventid:77, keyId:0)", 1s));
  phone().key_up("5");
}

// The router hands each kind of DSP request to its action: a failure restarts the DSP, the volume
// kinds change channel 0's steps, and kinds 5 and 8 are unknown.
TEST_F(DeveloperRoutines, TheRouterHandsEachDspRequestToItsAction) {
  phone().shell("cm_send_to_dsp_message 6, 0, 0");
  lab.run(1200ms);
  EXPECT_THAT(phone().shell("dsp_count"), HasSubstr("COUNT = 1"));
  phone().shell("dsp_error_action_api");
  lab.run(1200ms);
  EXPECT_THAT(phone().shell("dsp_count"), HasSubstr("COUNT = 2"));

  for (const char* kind : {"5", "8"}) {
    phone().history().console.clear();
    EXPECT_THAT(phone().shell(std::string("cm_send_to_dsp_message ") + kind + ", 0, 0"),
                HasSubstr("value = 1 = 0x1"));
    EXPECT_TRUE(comes_to_print(phone(), "APPMAIN: Unknown EVENT_DSP\n", 1s)) << kind;
  }
  EXPECT_THAT(phone().shell("dsp_count"), HasSubstr("COUNT = 2"));

  const struct {
    const char* request;
    const char* shown;
  } volumes[] = {
      {"4, 3, 20", "ring_freq      :  15\n"}, {"4, 3, 9", "ring_freq      :  9\n"},
      {"4, 4, 5", "side_vol       :  5\n"},   {"4, 6, 3", "tx_vol         :  3\n"},
      {"4, 5, 7", "tx_vol         :  3\n"},
  };
  for (const auto& [request, shown] : volumes) {
    phone().shell(std::string("cm_send_to_dsp_message ") + request);
    EXPECT_THAT(phone().shell(R"(dbgcmd "show kp")"), HasSubstr(shown)) << request;
  }
}

// A developer lights a lamp steadily, flickering or not at all; a rate above 7 is unknown.
TEST_F(DeveloperRoutines, TheLampActionTakesItsRate) {
  const struct {
    const char* rate;
    int colour;
    bool flickers;
  } steps[] = {{"7", 2, false}, {"0", 0, false}, {"4", 2, true}, {"1", 2, true}, {"0", 0, false}};
  for (const auto& [rate, colour, flickers] : steps) {
    phone().shell(std::string("led_action_api 0, 2, ") + rate);
    auto& changes = phone().history().lamps["F01"];
    changes.clear();
    lab.run(3s);
    EXPECT_EQ(changes.size() > 1, flickers) << rate;
    EXPECT_EQ(std::max(phone().lamp("F01"), changes.empty() ? 0 : changes.front().value), colour)
        << rate;
  }
  EXPECT_THAT(phone().shell("led_action_api 0, 2, 8"), HasSubstr("Unknown led_action\n\n"));
  lab.run(1s);
  EXPECT_EQ(phone().lamp("F01"), 0);

  // The router hands a lamp request to the lamp task as it stands: on, then off.
  EXPECT_THAT(phone().shell("cm_send_to_led_message 1, 0, 2, 0"), HasSubstr("value = 1 = 0x1"));
  lab.run(1s);
  EXPECT_EQ(phone().lamp("F01"), 2);
  phone().shell("cm_send_to_led_message 3, 0, 0, 0");
  lab.run(1s);
  EXPECT_EQ(phone().lamp("F01"), 0);
}

// The bench routine for the lamps sends one request to each of the first lamps in turn.
TEST_F(DeveloperRoutines, TheLampBenchRoutineDrivesTheFirstLampsInTurn) {
  phone().shell("test_led_control 3, 1, 0, 50");
  lab.run(1s);
  for (const char* lamp : {"F01", "F02", "F03"}) EXPECT_EQ(phone().lamp(lamp), 1) << lamp;
  EXPECT_EQ(phone().lamp("F04"), 0);
  const auto& lamps = phone().history().lamps;
  ASSERT_FALSE(lamps.at("F01").empty());
  ASSERT_FALSE(lamps.at("F03").empty());
  // 50 ticks apart, at 500 ticks a second.
  EXPECT_NEAR(
      std::chrono::duration<double>(lamps.at("F03").back().at - lamps.at("F01").back().at).count(),
      0.2, 0.02);
  phone().shell("test_led_control 3, 3, 0, 0");
  lab.run(1s);
  for (const char* lamp : {"F01", "F02", "F03"}) EXPECT_EQ(phone().lamp(lamp), 0) << lamp;
}

// The audio path that a speaker or handset request chooses, by the headset and the hook, as the
// trace tells it.
TEST_F(DeveloperRoutines, EachAudioRequestTracesThePathItChooses) {
  phone().shell(R"(dbgcmd "set sys spylevel 0")");
  const auto traced = [&](const std::string& request) {
    phone().history().console.clear();
    phone().shell("dsp_action_api " + request);
    lab.run(100ms);
    return phone().console();
  };
  EXPECT_THAT(traced("0, 0"),
              testing::AllOf(HasSubstr("[SM]dsp_action: SPEAKMODE. check off. HDSET(Off)"),
                             HasSubstr("KP: normal mode. (Hook on and Speaker Mode)"),
                             HasSubstr("DSP(0): reconfig SPEAKER")));
  EXPECT_THAT(traced("1, 0"), testing::AllOf(HasSubstr("KP: skip mode. (Hook On and Handset Mode)"),
                                             testing::Not(HasSubstr("reconfig"))));
  phone().lift();
  lab.run(200ms);
  EXPECT_THAT(traced("0, 0"),
              testing::AllOf(HasSubstr("KP: common listen mode. (Hook Off and Speaker Mode)"),
                             HasSubstr("DSP(0): reconfig COMMON")));
  traced("4, 0");
  EXPECT_THAT(traced("0, 0"),
              testing::AllOf(HasSubstr("[SM]dsp_action: SPEAKMODE. check off. HDSET(On)"),
                             HasSubstr("Headset mode. event 'speaker on' - common listen mode"),
                             HasSubstr("DSP(0): reconfig COMMON")));
  EXPECT_THAT(traced("1, 0"),
              testing::AllOf(HasSubstr("KP: NOP"), HasSubstr("DSP(0): reconfig HANDSET")));
  phone().hang_up();
  lab.run(200ms);
  EXPECT_THAT(traced("1, 0"), HasSubstr("KP: Handset on(Hook off). "));
}

// Each audio request, in turn, as the trace tells it: a re-check leaves a headset alone, the mute
// also switches the speaker's microphone while the speaker is on, and the microphone of the speaker
// alone is switched off only while it is on.
TEST_F(DeveloperRoutines, EachAudioRequestIsTracedAndSwitchesWhatItsModeSays) {
  phone().shell(R"(dbgcmd "set sys spylevel 0")");
  constexpr const char* kMicrophone = "connectivity = ";
  const struct {
    const char* request;
    std::vector<const char*> traced;
    std::vector<const char*> not_traced;
  } steps[] = {
      {"0, 0",
       {"[SM]dsp_action: SPEAKMODE. check off. HDSET(Off)", "[SM]         - hook_status(On)",
        "DSP(0): reconfig SPEAKER"},
       {}},
      {"0, 1", {"[SM]dsp_action: SPEAKMODE. check on. HDSET(Off)", "DSP(0): reconfig SPEAKER"}, {}},
      {"2, 0", {"MUTE ON", "DSP_EVENT_MODE_MUTE_ON\n", kMicrophone}, {}},
      {"3, 0", {"MUTE OFF", "DSP_EVENT_MODE_MUTE_OFF\n", kMicrophone}, {}},
      {"7, 0", {"SPK mode.... MIC Off !!!\n", kMicrophone}, {}},
      {"6, 0", {kMicrophone}, {}},
      {"6, 0", {}, {kMicrophone}},
      {"1, 0",
       {"[SM]dsp_action: HANDSET. check off. headset(Off)", "[SM]         - hook_status(On)"},
       {"reconfig"}},
      {"7, 0", {}, {"MIC Off", kMicrophone}},
      {"2, 0", {"MUTE ON"}, {kMicrophone}},
      {"6, 0", {}, {kMicrophone}},
      {"1, 1", {"[SM]dsp_action: HANDSET. check on. headset(Off)", "DSP(0): reconfig HANDSET"}, {}},
      {"4, 0", {"HDSET ON", "DSP(0): reconfig HANDSET"}, {}},
      {"0, 1", {"[SM]dsp_action: SPEAKMODE. check on. HDSET(On)"}, {"reconfig"}},
      {"1, 1", {"[SM]dsp_action: HANDSET. check on. headset(On)"}, {"reconfig"}},
      {"5, 0", {"HDSET OFF", "DSP(0): reconfig SPEAKER"}, {}},
      {"8, 0", {"Unknown dsp_action\n\n"}, {"reconfig"}},
  };
  for (const auto& [request, traced, not_traced] : steps) {
    phone().history().console.clear();
    phone().shell(std::string("dsp_action_api ") + request);
    lab.run(100ms);
    for (const char* text : traced) EXPECT_THAT(phone().console(), HasSubstr(text)) << request;
    for (const char* text : not_traced) {
      EXPECT_THAT(phone().console(), testing::Not(HasSubstr(text))) << request;
    }
  }
  phone().lift();
  lab.run(200ms);
  phone().history().console.clear();
  phone().shell("dsp_action_api 1, 0");
  lab.run(100ms);
  EXPECT_THAT(phone().console(), HasSubstr("[SM]         - hook_status(Off)"));
}

}  // namespace
}  // namespace tests
