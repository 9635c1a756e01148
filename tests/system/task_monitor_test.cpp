// The task monitor, the load meter and the developer's test harness, from the console.
#include <gmock/gmock.h>

#include <fstream>

#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::AllOf;
using testing::Ge;
using testing::HasSubstr;
using testing::Le;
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
  phone().shell("qxa_unpanic");
  phone().lift();
  EXPECT_TRUE(comes_to_show(phone(), "Dial"));
}

using Harness = Registered;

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

TEST_F(Harness, TheMemoryTestLeavesTheFlashAsItWasAndReportsAFailure) {
  const auto flash = [&] {
    std::ifstream file(phone().flash_file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  const std::string before = flash();
  const std::string report = phone().shell("orv_memory_test 1");
  EXPECT_THAT(report, HasSubstr("2. FFS Section\n\nErase OK... Write OK... Verify OK... "));
  EXPECT_TRUE(flash() == before);

  phone().fault("flash-stuck");
  EXPECT_THAT(phone().shell("orv_autotest 1"), HasSubstr("Memory Test Error(r=3)"));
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
