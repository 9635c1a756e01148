// What the start-up's task creators print when the executive has no task block left for them.
#include <gmock/gmock.h>

#include <string>

#include "host/program/events.h"
#include "pform/application/core/application.h"
#include "pform/application/core/link_monitor.h"
#include "pform/application/core/main_task.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/application/ui/led_task.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

using testing::HasSubstr;

constexpr int kNoFreeTaskBlock = 4;
// The trace task has one of the 30.
constexpr int kFreeTaskBlocks = 29;

class FullTaskPool : public testing::Test, host::Events {
 protected:
  FullTaskPool() { host::report_events_to(this); }
  ~FullTaskPool() override { host::report_events_to(nullptr); }

  /// Runs `creator` once the executive has given out every task block.
  std::string printed_by(void (*creator)()) {
    static void (*run)() = nullptr;
    run = creator;
    static int blocks = 0;
    static int refusal = 0;
    blocks = 0;
    tests::in_task([] {
      mvxCreate();
      mxp_tcb* task = nullptr;
      const auto sleep = [](mxp_word) { port::taskDelay(port::WAIT_FOREVER); };
      while ((refusal = XtCreate({"FILL", 50, 4096}, sleep, 0, &task)) == MXP_OK) ++blocks;
      run();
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

}  // namespace
}  // namespace orv
