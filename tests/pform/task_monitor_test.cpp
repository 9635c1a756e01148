#include "pform/application/taskmonitor/task_monitor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/program/events.h"
#include "pform/application/taskmonitor/task_trace.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/shell.h"
#include "port/task.h"
#include "tests/support/in_task.h"
#include "tests/support/shell_routine.h"

namespace orv {
namespace {

TEST(TaskMonitor, StartsWithAQueueThatRaisesItsEvents) {
  tests::in_task([] {
    mvxCreate();
    ASSERT_EQ(taskMonitor_init(SPY_OFF), 1);
    mxp_queue* queue = nullptr;
    mxp_tcb* monitor = nullptr;
    ASSERT_EQ(XqIdentify("TMQ", &queue), MXP_OK);
    ASSERT_EQ(XtIdentify("TM", &monitor), MXP_OK);
    EXPECT_EQ(XqPost(queue, 1), MXP_OK);
    mxp_events pending = 0;
    XevInquiry(monitor, &pending);
    EXPECT_EQ(pending, 33U);
  });
}

/// Calls a routine of the shell by its name, as a developer types it.
void type(std::string_view name, const std::vector<std::int64_t>& numbers = {}) {
  tests::call_numbers(name, numbers);
}

/// What the shell's call of the routine returned.
std::int64_t result_of(std::string_view name) {
  const port::ShellSymbol* symbol = port::ShellSymbol::first;
  while (symbol != nullptr && symbol->name != name) symbol = symbol->next;
  const std::optional<port::ShellValue> result =
      symbol != nullptr ? symbol->invoke({}) : std::nullopt;
  return result ? result->number : -1;
}

// A watched name that no task has is never counted, wherever it stands in the list, and a task
// that has gone is no longer counted.
TEST(TaskMonitor, CountsOnlyTheSuspendedWatchedTasksThatExist) {
  tests::in_task([] {
    const auto idle = [] {
      for (;;) port::taskDelay(1000);
    };
    EXPECT_EQ(result_of("get_task_status"), 0);
    const port::TaskId tone = port::taskSpawn("tMVX_TONE", 150, 4096, idle);
    const port::TaskId other = port::taskSpawn("tOther", 150, 4096, idle);
    port::taskSuspend(tone);
    port::taskSuspend(other);
    EXPECT_EQ(result_of("get_task_status"), 1);
    const port::TaskId net = port::taskSpawn("tNetTask", 150, 4096, idle);
    port::taskSuspend(net);
    EXPECT_EQ(result_of("get_task_status"), 2);
    port::taskDelete(net);
    EXPECT_EQ(result_of("get_task_status"), 1);
    port::taskResume(tone);
    EXPECT_EQ(result_of("get_task_status"), 0);
    port::taskDelete(tone);
    port::taskDelete(other);
  });
}

class TaskTrace : public testing::Test, host::Events {
 protected:
  TaskTrace() { host::report_events_to(this); }
  ~TaskTrace() override { host::report_events_to(nullptr); }

  /// What the trace gives when it is printed.
  std::string result() {
    printed.clear();
    type("printf_tt_result");
    return printed;
  }

  static void send(std::string_view text) {
    for (const char c : text) write_task_trace(c);
  }

 private:
  void console(std::string_view text) override { printed += text; }

  std::string printed;
};

// It keeps what the console sends while it is switched on, until it is cleared; it holds 4095
// characters, and drops the later ones.
TEST_F(TaskTrace, KeepsWhatIsSentWhileOnUntilClearedUpToItsSize) {
  tests::in_task([&] {
    type("init_task_trace");
    send("before");
    type("set_tt_write_control", {1});
    send("kept ");
    type("set_tt_write_control", {0});
    send("missed");
    type("set_tt_write_control", {2});
    send("again");
    EXPECT_EQ(result(), "kept again");

    type("init_task_trace");
    EXPECT_EQ(result(), "");
    send("anew");
    EXPECT_EQ(result(), "anew");

    type("init_task_trace");
    const std::string full = std::string(4000, 'a') + std::string(95, 'b');
    send(full + "cdef");
    EXPECT_EQ(result(), full);
    type("init_task_trace");
    send("room");
    EXPECT_EQ(result(), "room");
    type("set_tt_write_control", {0});
    type("init_task_trace");
  });
}

}  // namespace
}  // namespace orv
