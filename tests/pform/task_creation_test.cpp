// What the start-up's task creators print when the executive has no task block left for them.
#include <gmock/gmock.h>

#include <string>

#include "host/program/events.h"
#include "pform/application/core/application.h"
#include "pform/application/core/ip_conflict.h"
#include "pform/application/core/link_monitor.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/main_task.h"
#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/application/network/dhcp/client.h"
#include "pform/application/taskmonitor/task_monitor.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/application/ui/led_task.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "tests/support/console_listener.h"
#include "tests/support/in_task.h"
#include "tests/support/shell_routine.h"

namespace orv {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int kNoFreeTaskBlock = 4;
constexpr int kNoFreeQueueBlock = 7;
constexpr std::uint8_t kSilent = 6;
// The trace task has one of the 30.
constexpr int kFreeTaskBlocks = 29;

class FullTaskPool : public testing::Test, host::Events {
 protected:
  FullTaskPool() { host::report_events_to(this); }
  ~FullTaskPool() override {
    host::report_events_to(nullptr);
    gw_config_record.spy_level = 0;
  }

  /// Runs `creator` once the executive has given out every task block. With `traced`, the trace
  /// log passes lines of level 3 and above, and has printed them when this returns.
  std::string printed_by(void (*creator)(), bool traced = false) {
    static void (*run)() = nullptr;
    static bool trace = false;
    run = creator;
    trace = traced;
    static int blocks = 0;
    static int refusal = 0;
    blocks = 0;
    tests::in_task([] {
      mvxCreate();
      mxp_tcb* task = nullptr;
      const auto sleep = [](mxp_word) { port::taskDelay(port::WAIT_FOREVER); };
      while ((refusal = XtCreate({"FILL", 50, 4096}, sleep, 0, &task)) == MXP_OK) ++blocks;
      gw_config_record.spy_level = trace ? 0 : kSilent;
      const std::uint32_t root = XspyGetLevel(0);
      XspySetLevel(0, trace ? SPY_MINOR : SPY_OFF);
      // The level that the keys registered by the creators start with.
      const std::uint16_t initial =
          std::exchange(main_mcb.mcb_spy_level, trace ? SPY_MINOR : SPY_OFF);
      run();
      port::taskDelay(2);
      main_mcb.mcb_spy_level = initial;
      XspySetLevel(0, root);
    });
    EXPECT_EQ(blocks, kFreeTaskBlocks);
    EXPECT_EQ(refusal, kNoFreeTaskBlock);
    return std::exchange(printed_, {});
  }

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
};

TEST_F(FullTaskPool, EachCreatorSaysWhichTaskItCouldNotHaveAndWhy) {
  const std::string rc = " rc = " + std::to_string(kNoFreeTaskBlock);
  EXPECT_THAT(printed_by([] { appmain_task_create(); }), HasSubstr("MAIN Task: Failed." + rc));
  EXPECT_THAT(printed_by(link_monitor_task_create), HasSubstr("LINK Task: Failed." + rc));
  EXPECT_THAT(printed_by(led_task_init), HasSubstr("led Task: Failed." + rc));
  const std::string lcd = printed_by([] { lcdtask_create(6, "201"); });
  EXPECT_THAT(lcd, HasSubstr("LCD Task: Failed." + rc + "\n[BOOTMSG] LCD Task Configured.\n"));
  EXPECT_THAT(printed_by(appCreateKV),
              HasSubstr("[BOOTMSG] Kelvane application already created.\n"
                        "[BOOTMSG] Failed to create application creation MXP task." +
                        rc + "\n"));
}

TEST_F(FullTaskPool, CreatorsThatTraceTheirRefusalDoSoAtLevelThreeOrAbove) {
  const std::string rc = " rc = " + std::to_string(kNoFreeTaskBlock);
  EXPECT_THAT(printed_by(dsptone_task_create, true),
              HasSubstr("DSPTONE: Task Create Failed." + rc));
  EXPECT_THAT(printed_by(dspMessageTaskCreate, true),
              HasSubstr("DSPAPI:DSP control message read task: Failed." + rc));
  static int result = -1;
  EXPECT_THAT(printed_by([] { result = taskMonitor_init(SPY_MINOR); }, true),
              HasSubstr("TM: Error creating TM Task"));
  EXPECT_EQ(result, 0);
  EXPECT_THAT(printed_by([] { result = dhcpc_init(SPY_MINOR); }, true),
              HasSubstr("DHCPC: Error creating DHCP Client task"));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(printed_by(dsptone_task_create), "") << "the trace is silent after a start";
}

// Without a queue the task monitor still watches the tasks, and says so on its trace key; the
// auto-answer says so and gives up its task.
TEST(FullQueuePool, TheTaskMonitorStartsWithoutItsQueueAndTheAutoAnswerNot) {
  tests::Console console;
  static int result = -1;
  tests::in_task([] {
    mvxCreate();
    mxp_queue* queue = nullptr;
    while (XqCreate({"FILL", 1}, &queue) == MXP_OK) {
    }
    const std::uint32_t root = XspyGetLevel(0);
    XspySetLevel(0, SPY_MINOR);
    result = taskMonitor_init(SPY_MINOR);
    port::taskDelay(2);
    XspySetLevel(0, root);
    mxp_tcb* monitor = nullptr;
    EXPECT_EQ(XtIdentify("TM", &monitor), MXP_OK);
  });
  EXPECT_EQ(result, 1);
  const std::string said = console.take();
  EXPECT_THAT(said, HasSubstr("TM: Error creating TM MSG Queue"));
  EXPECT_THAT(said, HasSubstr("[BOOTMSG] TM: TaskMonitoring Enabled and Initialized\n"));
  EXPECT_THAT(said, Not(HasSubstr("timer")));

  // The auto-answer has no task without its queue.
  tests::in_task([] {
    mvxCreate();
    mxp_queue* queue = nullptr;
    while (XqCreate({"FILL", 1}, &queue) == MXP_OK) {
    }
    tests::call_numbers("lcs_ready", {1, 0, 0});
    mxp_tcb* answering = nullptr;
    EXPECT_NE(XtIdentify("LCS", &answering), MXP_OK);
    tests::call_numbers("lcs_ready", {0, 0, 0});
  });
  EXPECT_EQ(console.take(), "LCS Queue Task: Failed. rc = " + std::to_string(kNoFreeQueueBlock));
}

// The routines that start a task of the operating system for a short job say so, and answer -1,
// when there is no room left for another task.
TEST(FullOperatingSystem, EachRoutineThatCannotStartItsTaskSaysSo) {
  tests::Console console;
  tests::in_task([&] {
    mvxCreate();
    const auto idle = [] { port::taskDelay(port::WAIT_FOREVER); };
    while (port::taskSpawn("tFill", 150, 4096, idle) != port::TaskId::none) {
    }
    const struct {
      const char* routine;
      const char* printed;
    } cases[] = {
        {"upgrade_task_init", "[TASKMSG]SNMP: Can not create upgrade task.\n"},
        {"reset_task_init", "[TASKMSG]SNMP: Can not create reboot task.\n"},
        {"dsp_restart", "[TASKMSG]DSP_RESTART: Can not create dsp reset task.\n"},
        {"vxhttp", "Can not create GW_HTTPD task.\n"},
    };
    console.take();
    for (const auto& [routine, printed] : cases) {
      EXPECT_EQ(tests::call_number(routine, {}), -1) << routine;
      EXPECT_EQ(console.take(), printed) << routine;
    }
    // An address conflict without its announcing task is only noted.
    EXPECT_EQ(save_conflict_macaddress("00:11:22:33:44:55"), -1);
    port::taskDelay(2);  // For the log task.
    EXPECT_THAT(console.take(),
                HasSubstr("conflictMacAddress[5] = 0x55\n"
                          "[ip_conflict_task_init]Can not create ip_conflict_task.\n"));
    EXPECT_FALSE(get_conflict_flag());
  });
}

}  // namespace
}  // namespace orv
