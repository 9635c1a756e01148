// The task monitor, the load meter and the developer's test harness, from the console.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "lab/tcp_client.h"
#include "tests/support/ftp_steps.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::AllOf;
using testing::Ge;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Le;
using testing::MatchesRegex;
using testing::Not;

class Monitored : public Registered {
 protected:
  void SetUp() override {
    Registered::SetUp();
    lab.run(20s);
  }

  bool reboots_within(lab::Time limit) {
    return lab.run_until([&] { return !phone().history().resets.empty(); }, limit);
  }
};

TEST_F(Monitored, ATaskThatStaysSuspendedRebootsTheTelephoneWithItsNameAndTrace) {
  phone().shell(R"(taskSuspend "tMVX_TONE")");
  const lab::Time suspended = lab.now();
  ASSERT_TRUE(reboots_within(20s));
  // It is seen within 4 s, and the reboot comes 11 s after that.
  EXPECT_THAT(phone().history().resets.front().at - suspended, AllOf(Ge(11s), Le(15'100ms)));
  const std::size_t named = phone().console().find("SUSPEND TASK : tMVX_TONE");
  ASSERT_NE(named, std::string::npos);
  EXPECT_THAT(phone().console().substr(named), HasSubstr("orv::XqWait"));
}

TEST_F(Monitored, TheLoadMeterLeavesItTimeToRebootAStuckTelephone) {
  phone().shell("kv_idle_create");
  lab.run(1s);
  phone().shell(R"(taskSuspend "tMVX_TONE")");
  EXPECT_TRUE(reboots_within(20s));
}

TEST_F(Monitored, NamesTheTaskItLastSawSuspendedEvenIfItResumesBeforeTheReboot) {
  phone().shell(R"(taskSuspend "tMVX_DSPR")");
  // The monitor says so a second before it reboots.
  ASSERT_TRUE(comes_to_print(phone(), "TM_Suspend_Check() ", 20s));
  phone().shell(R"(taskResume "tMVX_DSPR")");
  ASSERT_TRUE(reboots_within(2s));
  EXPECT_TRUE(phone().has_printed("SUSPEND TASK : tMVX_DSPR"));
}

TEST_F(Monitored, NothingRebootsForATaskResumedInTimeOrWithTheCheckOff) {
  phone().shell(R"(taskSuspend "tMVX_LCD")");
  lab.run(9900ms);
  phone().shell(R"(taskResume "tMVX_LCD")");
  EXPECT_FALSE(reboots_within(20s));

  phone().shell("tm_suspend_check_flag = 0");
  phone().shell(R"(taskSuspend "tMVX_LCD")");
  EXPECT_FALSE(reboots_within(30s));
}

// From the shell: the count of the watched tasks that are suspended, and the reboot that names
// each of them.
TEST_F(Monitored, TheShellCountsTheSuspendedWatchedTasksAndRebootsNamingThem) {
  phone().shell("tm_suspend_check_flag = 0");
  EXPECT_THAT(phone().shell("get_task_status"), HasSubstr("value = 0 "));
  const char* const watched[] = {"tNetTask",  "tMVX_RTPT", "tMVX_KPRX", "tMVX_MAIN",
                                 "tMVX_KPTX", "tMVX_TONE", "tMVX_DSPR", "tMVX_LCD"};
  // A task that is not watched does not count.
  phone().shell(R"(taskSuspend "tLogTask")");
  int suspended = 0;
  for (const char* name : watched) {
    phone().shell(std::string("taskSuspend \"") + name + '"');
    EXPECT_THAT(phone().shell("get_task_status"),
                HasSubstr("value = " + std::to_string(++suspended) + " "))
        << name;
  }
  for (const char* name : {"tMVX_MAIN", "tNetTask"}) {
    phone().shell(std::string("taskResume \"") + name + '"');
  }
  EXPECT_THAT(phone().shell("get_task_status"), HasSubstr("value = 6 "));
  phone().history().console.clear();
  phone().type("TM_reset_task\n");
  ASSERT_TRUE(reboots_within(2s));
  for (const char* name : watched) {
    const bool named = phone().has_printed(std::string("SUSPEND TASK : ") + name + "\n");
    EXPECT_EQ(named, name != std::string("tMVX_MAIN") && name != std::string("tNetTask")) << name;
  }
}

TEST_F(Monitored, DspRecoveriesOneAfterAnotherNeverTripIt) {
  for (int recovery = 0; recovery < 20; ++recovery) {
    phone().shell("dsp_restart");
    lab.run(1200ms);
  }
  EXPECT_FALSE(reboots_within(20s));
  EXPECT_THAT(phone().shell("dsp_count"), HasSubstr("COUNT = 20"));
}

TEST_F(Monitored, APanicStopsTheTasksUntilItIsUndone) {
  phone().shell(R"(qxa_panic "a test")");
  server.forget_reports();
  EXPECT_FALSE(reboots_within(20s));
  EXPECT_TRUE(server.reports().empty());
  EXPECT_TRUE(phone().has_printed("PANIC - a test, all MXP tasks suspended"));
  EXPECT_THAT(phone().shell("qxa_mxp_running"), HasSubstr("value = 0 "));
  phone().shell("qxa_unpanic");
  EXPECT_THAT(phone().shell("qxa_mxp_running"), HasSubstr("value = 1 "));
  EXPECT_TRUE(phone().has_printed("UNPANIC - all MXP tasks resumed"));
  phone().lift();
  EXPECT_TRUE(comes_to_show(phone(), "Dial"));
}

class Harness : public Registered {
 protected:
  bool reboots_within(lab::Time limit) {
    return lab.run_until([&] { return !phone().history().resets.empty(); }, limit);
  }
};

// Until the monitor has first looked, 20 s after it starts, it knows of no suspended task.
TEST_F(Harness, TheMonitorNamesNoTaskBeforeItHasLooked) {
  phone().history().console.clear();
  phone().type("TM_reset_task\n");
  ASSERT_TRUE(reboots_within(2s));
  EXPECT_FALSE(phone().has_printed("SUSPEND TASK"));
}

TEST_F(Harness, TheTaskTraceKeepsWhatWasPrintedWhileItWasOn) {
  phone().shell("set_tt_write_control 1");
  phone().shell(R"(dbgcmd "kept")");
  phone().shell("set_tt_write_control 0");
  phone().shell(R"(dbgcmd "missed")");
  phone().history().console.clear();
  phone().shell("printf_tt_result");
  lab.run(100ms);
  EXPECT_THAT(phone().console(), AllOf(HasSubstr("command kept"), Not(HasSubstr("missed"))));
}

TEST_F(Harness, TheLoadMeterSeesAnIdleProcessorAndABusyOne) {
  const auto next_idle_percent = [&] {
    phone().history().console.clear();
    EXPECT_TRUE(comes_to_print(phone(), "%", 31s));
    const std::string& console = phone().console();
    return std::stod(console.substr(console.find("CPU Idle:") + 9));
  };
  phone().shell("kv_idle_create");
  EXPECT_THAT(phone().shell("kv_idle_create"), HasSubstr("already created"));
  phone().shell(R"(dbgcmd "set sys spylevel 2")");
  EXPECT_THAT(next_idle_percent(), AllOf(Ge(95), Le(100)));
  phone().shell("orv_memory_test 3");
  EXPECT_LT(next_idle_percent(), 90);
}

// The load meter, measuring every second and logging every other measurement: an idle figure
// above 10 % is an event, one at most 10 % a minor line, and a maximum of 0 gives no figure.
TEST_F(Harness, TheLoadMeterLogsItsFigureAtTheLevelItsShareOfTheMaximumGivesIt) {
  const auto number = [&](const std::string& variable) {
    const std::string shown = phone().shell(variable);
    return std::stoll(shown.substr(shown.find("value = ") + 8));
  };
  // The milliseconds of the day at which each line was traced, from its stamp "HH:MM:SS[mmm]".
  std::vector<long> stamps;
  const auto logged = [&](lab::Time time) {
    phone().history().console.clear();
    lab.run(time);
    std::vector<std::string> lines;
    stamps.clear();
    std::istringstream console(phone().console());
    for (std::string line; std::getline(console, line);) {
      if (line.find("Idle/Max KIPS:") == std::string::npos) continue;
      if (line.ends_with('\r')) line.pop_back();
      const std::string stamp = line.substr(line.find(" : ") - 13, 13);
      stamps.push_back(((std::stol(stamp.substr(0, 2)) * 60 + std::stol(stamp.substr(3, 2))) * 60 +
                        std::stol(stamp.substr(6, 2))) *
                           1000 +
                       std::stol(stamp.substr(9, 3)));
      lines.push_back(line.substr(line.find(" : ") + 3));
    }
    return lines;
  };
  const std::pair<const char*, long long> at_start[] = {
      {"qxa_pform_kips", 160812},
      {"qxa_idle_max", 160812},
      {"qxa_idle_max_interval", 1000},
      {"qxa_idle_measure_interval", 30000},
      {"qxa_idle_print_interval", 30000},
      {"qxa_taskbeat_interval", 125},
      {"qxa_heartbeat_enable", 0},
      {"qxa_idle_auto_max", 0},
      {"qxa_idle_count", 0},
      {"qxa_idle_value", 0},
      {"qxa_measure_count", 0},
      {"qxa_mxp_running", 0},
  };
  for (const auto& [variable, value] : at_start) EXPECT_EQ(number(variable), value) << variable;
  phone().shell("qxa_idle_measure_interval = 1000");
  phone().shell("qxa_idle_print_interval = 2000");
  EXPECT_THAT(phone().shell("kv_idle_create"), HasSubstr("About to create Idle Task\n"
                                                         "About to create Measurement Task\n"
                                                         "Idle Measurement Tasks created\n"));
  // Its trace key is registered at level 3; the system's level sets every key's.
  phone().shell(R"(dbgcmd "set sys spylevel 2")");
  lab.run(500ms);
  const std::vector<std::string> idle = logged(6s);
  ASSERT_EQ(idle.size(), 3U);
  // Each second is 500 ticks exactly, so the lines are 2000 ms apart to the millisecond.
  EXPECT_EQ(stamps[1] - stamps[0], 2000);
  EXPECT_EQ(stamps[2] - stamps[1], 2000);
  // The logged interval counts from the last line: 2001 ms are reached at every third measurement.
  phone().shell("qxa_idle_print_interval = 2001");
  lab.run(3s);
  ASSERT_EQ(logged(10s).size(), 3U);
  EXPECT_EQ(stamps[1] - stamps[0], 3000);
  EXPECT_EQ(stamps[2] - stamps[1], 3000);
  phone().shell("qxa_idle_print_interval = 2000");
  for (const std::string& line : idle) {
    // The figures agree: MIPS are the KIPS over 1000, and the percent their share of the maximum.
    const double kips = std::stod(line.substr(line.find("KIPS: ") + 6));
    EXPECT_NEAR(std::stod(line.substr(line.find("avail: ") + 7)), kips / 1000, 0.006) << line;
    EXPECT_NEAR(std::stod(line.substr(line.find("Idle: ") + 6)), kips / 160812 * 100, 0.006)
        << line;
    EXPECT_THAT(line, MatchesRegex("Idle/Max KIPS: 1[56][0-9]{4} / 160812 --- MIPs avail: "
                                   "1[56][0-9]\\.[0-9][0-9]  CPU Idle:  9[5-9]\\.[0-9][0-9]%"));
  }

  // At level 3 only the minor lines pass.
  phone().shell(R"(dbgcmd "set sys spylevel 3")");
  EXPECT_THAT(logged(4s), IsEmpty());
  phone().shell("qxa_idle_max = 1500000");
  lab.run(2s);
  EXPECT_THAT(logged(4s), IsEmpty()) << "10.7 % is above 10";
  phone().shell("qxa_idle_max = 1700000");
  lab.run(2s);
  const std::vector<std::string> busy = logged(4s);
  ASSERT_EQ(busy.size(), 2U);
  EXPECT_THAT(busy[0], MatchesRegex(".* / 1700000 --- .*  CPU Idle:   9\\.[0-9][0-9]%"));

  phone().shell(R"(dbgcmd "set sys spylevel 2")");
  phone().shell("qxa_idle_max = 0");
  lab.run(2s);
  const std::vector<std::string> no_maximum = logged(4s);
  ASSERT_EQ(no_maximum.size(), 2U);
  EXPECT_THAT(no_maximum[0], MatchesRegex("Idle/Max KIPS: 1[56][0-9]{4} /      0 --- MIPs avail: "
                                          "1[56][0-9]\\.[0-9][0-9]  CPU Idle: N/A"));
  phone().shell("qxa_idle_print_interval = 0");
  EXPECT_THAT(logged(5s), IsEmpty());

  // A larger idle count can raise the maximum, with the interval it was measured in; in beats a
  // measurement is eight of 125 ms, each taken upwards to 63 ticks.
  const long long measured = number("qxa_measure_count");
  lab.run(2s);
  EXPECT_EQ(number("qxa_measure_count") - measured, 2);
  phone().shell("qxa_idle_max = 5");
  phone().shell("qxa_idle_max_interval = 7");
  phone().shell("qxa_idle_auto_max = 1");
  lab.run(2s);
  EXPECT_GE(number("qxa_idle_max"), number("qxa_idle_value"));
  EXPECT_GT(number("qxa_idle_max"), 150000);
  EXPECT_EQ(number("qxa_idle_max_interval"), 1000);
  phone().shell("qxa_heartbeat_enable = 1");
  lab.run(1s);
  const long long beats = number("qxa_measure_count");
  lab.run(2s);
  EXPECT_EQ(number("qxa_measure_count") - beats, 16);
  EXPECT_EQ(number("qxa_idle_max_interval"), 1008);
}

TEST_F(Harness, TheMemoryTestLeavesTheFlashAsItWasAndReportsAFailure) {
  const auto flash = [&] {
    std::ifstream file(phone().flash_file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  const std::string before = flash();
  // The autotest runs ten passes over each section, and names the sections where they lie.
  const std::string passes = phone().shell("orv_autotest 1");
  EXPECT_THAT(passes, HasSubstr("\n\n  <<<Memory Test>>>\n"
                                " - ENV Section : 0xb03d0000(size : 0x10000)\n"
                                " - FFS Section : 0xb03e0000(size : 0x20000)\n"
                                "\n1. ENV Section\n"));
  std::size_t verified = 0;
  for (std::size_t at = 0; (at = passes.find("Verify OK... ", at)) != std::string::npos; ++at) {
    ++verified;
  }
  EXPECT_EQ(verified, 20U);
  EXPECT_THAT(passes, HasSubstr("Verify OK... Memory Test Success...\n\n"));
  EXPECT_TRUE(flash() == before);
  const std::string report = phone().shell("orv_memory_test 1");
  EXPECT_THAT(report, HasSubstr("2. FFS Section\n\nErase OK... Write OK... Verify OK... "));
  EXPECT_TRUE(flash() == before);

  phone().fault("flash-stuck");
  EXPECT_THAT(phone().shell("orv_autotest 1"), HasSubstr("Memory Test Error(r=3)"));
}

// The events that the telephone reported to the server since the last call: type and code.
std::vector<std::pair<lab::Time, std::vector<std::uint8_t>>> events_of(lab::CallServer& server) {
  std::vector<std::pair<lab::Time, std::vector<std::uint8_t>>> all;
  for (const lab::Report& report : server.reports(lab::kEventReport)) {
    all.emplace_back(report.at,
                     std::vector<std::uint8_t>(report.payload.begin(), report.payload.end()));
  }
  server.forget_reports();
  return all;
}

// A ring answers with the speaker key after the response time, and then, when there is one, the
// response key as a digit 500 ticks later. Nothing else is a ring, and the test that is off takes
// none.
TEST_F(Harness, TheAutoAnswerPressesTheSpeakerKeyAndThenTheResponseKeyForEachRing) {
  EXPECT_THAT(phone().shell("lcs_send_message 1"), HasSubstr("value = 1 "));
  EXPECT_THAT(phone().shell("lcs_ready 1, 5, 300"), HasSubstr("value = 0 "));
  lab.run(100ms);
  EXPECT_TRUE(
      phone().has_printed("###################################\n"
                          "# RTP count = 0000            \n"
                          "###################################\n"));
  events_of(server);
  EXPECT_THAT(phone().shell("lcs_send_message 2"), HasSubstr("value = 1 "));
  lab.run(3s);
  EXPECT_THAT(events_of(server), IsEmpty());
  EXPECT_FALSE(phone().has_printed("incomming"));

  const lab::Time rung = lab.now();
  EXPECT_THAT(phone().shell("lcs_send_message 1"), HasSubstr("value = 1 "));
  lab.run(3s);
  EXPECT_TRUE(phone().has_printed("incomming LCS_RING!\n"));
  const auto answered = events_of(server);
  ASSERT_EQ(answered.size(), 2U);
  EXPECT_EQ(answered[0].second, (std::vector<std::uint8_t>{0, 40}));
  EXPECT_EQ(answered[1].second, (std::vector<std::uint8_t>{4, 5}));
  EXPECT_THAT(answered[0].first - rung, AllOf(Ge(300ms), Le(400ms)));
  // Both take the same way to the server, so the 500 ticks between them are all there is.
  EXPECT_THAT(answered[1].first - answered[0].first, AllOf(Ge(1000ms), Le(1001ms)));

  // Without a response key the time stays as it was.
  phone().shell("lcs_ready 1, 0, 0");
  phone().history().console.clear();
  const lab::Time again = lab.now();
  phone().shell("lcs_send_message 1");
  lab.run(3s);
  EXPECT_TRUE(phone().has_printed("incomming AutoCall_RING!\n"));
  const auto only_answered = events_of(server);
  ASSERT_EQ(only_answered.size(), 1U);
  EXPECT_EQ(only_answered[0].second, (std::vector<std::uint8_t>{0, 40}));
  EXPECT_THAT(only_answered[0].first - again, AllOf(Ge(300ms), Le(400ms)));

  EXPECT_THAT(phone().shell("lcs_start_flag"), HasSubstr("value = 1 "));
  EXPECT_THAT(phone().shell("lcs_ready 0, 7, 0"), HasSubstr("value = 0 "));
  EXPECT_THAT(phone().shell("lcs_start_flag"), HasSubstr("value = 0 "));
  EXPECT_THAT(phone().shell("lcs_send_message 1"), HasSubstr("value = 1 "));
  lab.run(3s);
  EXPECT_THAT(events_of(server), IsEmpty());
}

// The queue holds twenty rings that wait for the task; the next is refused. The response time is
// a millisecond until it is set.
TEST_F(Harness, TheAutoAnswerRefusesARingBeyondTheTwentyThatWait) {
  EXPECT_THAT(phone().shell("lcs_response_time"), HasSubstr("value = 1 ")) << "at start";
  phone().shell("lcs_ready 1, 0, 1000");
  lab.run(100ms);
  events_of(server);
  // The task takes the first at once, and waits its response time with it.
  for (int ring = 0; ring < 21; ++ring) {
    EXPECT_THAT(phone().shell("lcs_send_message 1"), HasSubstr("value = 1 ")) << ring;
  }
  EXPECT_THAT(phone().shell("lcs_send_message 1"),
              HasSubstr("[lcs_send_message]Queue error(rc=0, count=20)\nvalue = 0 "));
  lab.run(30s);
  EXPECT_EQ(events_of(server).size(), 21U);
  EXPECT_THAT(phone().shell("lcs_send_message 1"), HasSubstr("value = 1 "));
}

// Kind 3 stops the clock at once and reboots a second later; kinds beyond 3 do nothing.
TEST_F(Harness, TheUpgradeAutotestStopsTheClockAndRebootsASecondLater) {
  for (const char* line : {"orv_autotest 4", "orv_autotest 0"}) {
    EXPECT_THAT(phone().shell(line), HasSubstr("value = 0 ")) << line;
  }
  // The clock's colon blinks every half second.
  ASSERT_TRUE(comes_to_show(phone(), "09:00", 2s));
  lab.run(100ms);
  phone().history().screens.clear();
  const lab::Time typed = lab.now();
  phone().type("orv_autotest 3\n");
  ASSERT_TRUE(reboots_within(2s));
  EXPECT_THAT(phone().history().resets.front().at - typed, AllOf(Ge(990ms), Le(1000ms)));
  for (const auto& screen : phone().history().screens) {
    EXPECT_GE(screen.at, phone().history().resets.front().at) << screen.value[1];
  }
}

// Without each of its texts the dump only says how it is called; a server that takes no FTP
// transfer ends it at once.
TEST_F(Harness, TheFlashDumpNeedsEveryTextAndAServerThatTakesIt) {
  const std::string usage =
      "usage: Fread \"filename\", \"ServerAddr\", \"login ID\", \"login PW\", Flashsize(MByte)\n"
      "value = 1 ";
  for (const char* line : {"Fread", R"(Fread "dump")", R"(Fread "dump", "192.168.100.2", "me")",
                           R"(Fread 0, "192.168.100.2", "me", "pw", 1)"}) {
    EXPECT_THAT(phone().shell(line), HasSubstr(usage)) << line;
  }
  for (const char* address : {"192.168.100.2", "999.1.1.1"}) {
    EXPECT_THAT(phone().shell(std::string(R"(Fread "dump", ")") + address + R"(", "me", "pw", 1)"),
                HasSubstr("Reading flash into dump, this may take a while...\n"
                          "Read failure.\n"
                          "value = 0 "))
        << address;
  }
  // The whole flash is 4 MB.
  EXPECT_THAT(phone().shell(R"(Fread "dump", "192.168.100.2", "me", "pw", 4)"),
              HasSubstr("Reading flash into dump, this may take a while...\n"));
}

// An FTP server on the call server's host that takes one file, a step at a time.
class HarnessFlashDump : public Harness {
 protected:
  static constexpr std::uint16_t kDataPort = 2048;

  /// Waits for the next command, which must be `expected`, and answers it.
  bool asked(lab::TcpClient& control, const std::string& expected, const std::string& answer) {
    return ftp_asked(lab, control, expected, answer);
  }

  /// Logs the telephone in, up to the start of the file's data.
  bool begun(lab::TcpClient& control) {
    return lab.run_until([&] { return control.is_connected(); }, 5s) &&
           (control.send("220 ready\r\n"), asked(control, "USER desk", "331 password\r\n")) &&
           asked(control, "PASS secret", "230 in\r\n") &&
           asked(control, "TYPE I", "200 binary\r\n") &&
           asked(control, "PASV", "227 Entering Passive Mode (192,168,100,2,8,0)\r\n") &&
           asked(control, "STOR dump.bin", "150 send it\r\n");
  }

  /// Takes the file's data up to its end; returns what came.
  std::string stored(lab::TcpClient& control, lab::TcpClient& data) {
    if (!begun(control) || !lab.run_until([&] { return data.has_ended(); }, 30s)) {
      return "(no whole file)";
    }
    return data.received();
  }

  std::string answer_after(std::size_t from) {
    const auto answered = [&] {
      return phone().console().find("value = ", from) != std::string::npos;
    };
    if (!lab.run_until(answered, 30s)) return "(no answer)";
    lab.run(10ms);
    return phone().console().substr(from);
  }

  static constexpr const char* kDump = R"(Fread "dump.bin", "192.168.100.2", "desk", "secret", 1)";
};

// The dump is the flash from its first byte, with the two bytes of every 16-bit word swapped, and a
// dot for each 4096 bytes sent; the server's reply to the end of the data tells how it ended.
TEST_F(HarnessFlashDump, SendsEachWordOfTheFlashSwappedAndSaysHowTheTransferEnded) {
  std::string flash(std::size_t{1} << 20U, '\0');
  std::ifstream(phone().flash_file(), std::ios::binary).read(flash.data(), std::ssize(flash));
  for (std::size_t word = 0; word < flash.size(); word += 2)
    std::swap(flash[word], flash[word + 1]);
  const std::string dots(256, '.');

  for (const bool complete : {true, false}) {
    lab::TcpClient control(host, 21);
    lab::TcpClient data(host, kDataPort);
    const std::size_t from = phone().console().size();
    phone().type(std::string(kDump) + "\n");
    EXPECT_TRUE(stored(control, data) == flash) << complete;
    control.send(complete ? "226 stored\r\n" : "451 disk full\r\n");
    asked(control, "QUIT", "221 bye\r\n");
    EXPECT_THAT(answer_after(from),
                HasSubstr("Reading flash into dump.bin, this may take a while...\n" + dots +
                          (complete ? "\nRead complete.\n" : "Error in closing ftp connection.\n") +
                          "value = 0 "));
  }

  // A server that drops the data connection cuts the dump short.
  lab::TcpClient control(host, 21);
  lab::TcpClient data(host, kDataPort);
  const std::size_t from = phone().console().size();
  phone().type(std::string(kDump) + "\n");
  ASSERT_TRUE(begun(control));
  ASSERT_TRUE(lab.run_until([&] { return data.received().size() > 8192; }, 5s));
  data.reset();
  EXPECT_THAT(answer_after(from), HasSubstr("...error writing ftp file\nvalue = 5 "));
}

class CallPlan : public Registered {
 protected:
  CallPlan() : Registered({.runs_calls = false}) {}

  /// When each event reached the server since the test began, from then on.
  std::vector<std::pair<lab::Time, std::vector<std::uint8_t>>> events_since(lab::Time from) {
    auto all = events_of(server);
    for (auto& [at, event] : all) at -= from;
    return all;
  }
};

using Event = std::pair<lab::Time, std::vector<std::uint8_t>>;

// Each call: the digits 50 ticks apart, the send key when the set-up time has passed, the speaker
// key after the communication time, and the count after the idle time; then the next call.
TEST_F(CallPlan, EachCallDialsSendsTalksAndHangsUpInItsTimes) {
  // Both counters start again at the start.
  phone().shell("set_tx_call 5");
  phone().shell("set_total_call 7");
  events_of(server);
  const lab::Time started = lab.now();
  const std::string said = phone().shell(R"(orv_autotest 2, 1, "123", 0, 1000, 2000, 3000)");
  EXPECT_THAT(said, HasSubstr("Auto Call Start => 123\n"));
  // A bench script reads the switch to know that a test runs.
  EXPECT_THAT(phone().shell("test_start"), HasSubstr("value = 1 = 0x1"));
  ASSERT_TRUE(comes_to_print(phone(), "# Signal count = 0001", 10s));
  lab.run(500ms);
  phone().shell("orv_autotest 2, 0");
  EXPECT_THAT(phone().shell("test_start"), HasSubstr("value = 0 = 0x0"));
  lab.run(10s);
  EXPECT_THAT(phone().console(), HasSubstr("**************************************\n"
                                           "* Call Test : ORV to ORV\t\t\t  \n"
                                           "**************************************\n"
                                           "* setup time : 1000(msec)                \n"
                                           "* comm  time : 2000(msec)                \n"
                                           "* idle  time : 3000(msec)                \n"
                                           "**************************************\n"));
  EXPECT_THAT(phone().console(), HasSubstr("###################################\n"
                                           "# Signal count = 0002  \n"
                                           "# RTP    count = 0000  \n"
                                           "###################################\n\n\n"));
  const std::vector<Event> call = {
      {0ms, {4, 1}},    {100ms, {4, 2}},  {200ms, {4, 3}},  {1150ms, {0, 78}}, {3150ms, {0, 40}},
      {6150ms, {4, 1}}, {6250ms, {4, 2}}, {6350ms, {4, 3}}, {7300ms, {0, 78}}, {9300ms, {0, 40}},
  };
  const std::vector<Event> sent = events_since(started);
  ASSERT_EQ(sent.size(), call.size());
  const lab::Time first = sent[0].first;
  EXPECT_THAT(first, Le(100ms));
  for (std::size_t i = 0; i < call.size(); ++i) {
    EXPECT_EQ(sent[i].second, call[i].second) << i;
    EXPECT_THAT(sent[i].first - first, AllOf(Ge(call[i].first - 2ms), Le(call[i].first + 2ms)))
        << i;
  }
}

// A test device needs no send key; a number is cut to nine characters, and an empty one places no
// call.
TEST_F(CallPlan, ATestDeviceIsCalledWithoutTheSendKey) {
  events_of(server);
  const std::string said = phone().shell(R"(orv_autotest 2, 1, "12345678901", 1, 1000, 1, 1)");
  EXPECT_THAT(said, HasSubstr("Auto Call Start => 123456789\n"));
  lab.run(2s);
  phone().shell("orv_autotest 2, 0");
  lab.run(5s);
  EXPECT_THAT(phone().console(), HasSubstr("* Call Test : ORV to Test Device\t  \n"));
  const std::vector<Event> sent = events_of(server);
  ASSERT_GE(sent.size(), 10U);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(sent[i].second, (std::vector<std::uint8_t>{4, static_cast<std::uint8_t>(i + 1)}))
        << i;
  }
  EXPECT_EQ(sent[9].second, (std::vector<std::uint8_t>{0, 40}));

  phone().history().console.clear();
  phone().shell(R"(orv_autotest 2, 1, "", 0, 1, 1, 1)");
  lab.run(2s);
  EXPECT_THAT(phone().console(), HasSubstr("* idle  time : 1(msec)"));
  EXPECT_THAT(phone().console(), Not(HasSubstr("Signal count")));
  EXPECT_THAT(events_of(server), IsEmpty());
}

class CallTest : public TwoTelephones, public testing::WithParamInterface<lab::Dialect> {
 protected:
  CallTest() : TwoTelephones({.dialect = GetParam()}) {}
};
INSTANTIATE_TEST_SUITE_P(Both, CallTest, kDialects, dialect_name);

TEST_P(CallTest, OneTelephoneCallsAnotherThatAnswersAndBothCount) {
  EXPECT_THAT(caller().shell(R"(orv_autotest 2, 1, "202", 0, 1000, 0, 1000)"),
              HasSubstr("setting time is short"));
  callee().shell("lcs_ready 1, 0, 200");
  caller().shell(R"(orv_autotest 2, 1, "202", 0, 1000, 1000, 1000)");
  ASSERT_TRUE(comes_to_print(caller(), "# Signal count = 0002"));
  caller().shell("orv_autotest 2, 0");
  lab.run(10s);

  EXPECT_THAT(caller().shell("show_tx_call"), HasSubstr("Signal count = 0003"));
  EXPECT_THAT(caller().shell("show_total_call"), HasSubstr("RTP count = 0003"));
  EXPECT_THAT(callee().shell("show_total_call"), HasSubstr("RTP count = 0003"));
  EXPECT_EQ(server.exchange().state("202"), lab::LineState::idle);
}

}  // namespace
}  // namespace tests
