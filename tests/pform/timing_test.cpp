// When the firmware's waits end, tick by tick, on the simulated clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/program/events.h"
#include "pform/application/taskmonitor/task_monitor.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/clock.h"
#include "port/task.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

constexpr port::Ticks kSecond = 500;

/// The tick at which the console was first sent a text.
class ConsoleClock : public host::Events {
 public:
  explicit ConsoleClock(std::string_view awaited) : awaited_(awaited) {
    host::report_events_to(this);
  }
  ~ConsoleClock() override { host::report_events_to(nullptr); }

  std::optional<std::uint32_t> seen_at;

 private:
  void console(std::string_view text) override {
    printed_ += text;
    if (!seen_at && printed_.find(awaited_) != std::string::npos) seen_at = port::tickGet();
  }

  std::string awaited_;
  std::string printed_;
};

// The monitor first looks 20 s after it starts and then 4 s after each look that found nothing
// suspended; a task that it sees suspended it counts once a second, and at the eleventh count, ten
// seconds after the first, it says that it will reboot. Each case suspends a watched task at one
// time, resumes it at another and suspends it again at a third, all from the monitor's start.
TEST(TaskMonitorTimes, LooksAt20sThenEvery4sAndGivesUpAtTheEleventhCount) {
  const struct {
    int suspended_ms, resumed_ms, again_ms, warned_ms;
  } cases[] = {
      // Suspended from the start: seen at the first look, 20 s on.
      {0, 0, 0, 30'000},
      // Suspended just after the first look: seen at the second one, 4 s later.
      {20'010, 0, 0, 34'000},
      {19'990, 0, 0, 30'000},
      // Seen at 20 s, resumed before the count of 21 s ends the look; the next comes 4 s after.
      {0, 20'500, 21'200, 35'000},
      // The second look is at 24 s: a task suspended just after it waits for the third.
      {23'990, 0, 0, 34'000},
      {24'010, 0, 0, 38'000},
  };
  for (const auto& c : cases) {
    ConsoleClock clock("TM_Suspend_Check() ");
    tests::in_task([&] {
      mvxCreate();
      const port::TaskId watched = port::taskSpawn("tMVX_TONE", 150, 4096, [] {
        for (;;) port::taskDelay(1000);
      });
      const auto at = [start = port::tickGet()](int ms) {
        const std::uint32_t tick = start + static_cast<std::uint32_t>(ms / 2);
        while (static_cast<std::int32_t>(tick - port::tickGet()) > 0) port::taskDelay(1);
      };
      const std::uint32_t start = port::tickGet();
      ASSERT_EQ(taskMonitor_init(SPY_OFF), 1);
      at(c.suspended_ms);
      port::taskSuspend(watched);
      if (c.resumed_ms != 0) {
        at(c.resumed_ms);
        port::taskResume(watched);
        at(c.again_ms);
        port::taskSuspend(watched);
      }
      while (!clock.seen_at) port::taskDelay(1);
      mxp_tcb* monitor = nullptr;
      ASSERT_EQ(XtIdentify("TM", &monitor), MXP_OK);
      XtDelete(monitor);
      EXPECT_EQ(*clock.seen_at - start, static_cast<std::uint32_t>(c.warned_ms / 2))
          << c.suspended_ms << " " << c.resumed_ms << " " << c.again_ms;
      port::taskDelete(watched);
    });
  }
}

}  // namespace
}  // namespace orv
