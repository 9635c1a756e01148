// The task "TM".
#include "pform/application/taskmonitor/task_monitor.h"

#include "pform/application/core/reboot.h"
#include "pform/application/network/dhcp/client.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr mxp_task_attr kMonitorTask = {"TM", 210, 0x4000};
constexpr std::uint16_t kQueueDepth = 80;
constexpr std::uint16_t kQueueEvents = 33;
/// What the monitor's timer posts to "TMQ".
constexpr mxp_word TmTimerMsg = 1;
constexpr std::uint32_t kFirstCheckSeconds = 20;
constexpr std::uint32_t kCheckSeconds = 4;
/// A second apart, so the tasks have then been suspended for more than 10 s.
constexpr int kFatalCounts = 11;

struct WatchedTask {
  const char* name;
  /// As last seen. A task that has gone keeps what it had.
  bool suspended = false;
};

WatchedTask TaskInfo_Data[] = {{"tNetTask"},  {"tMVX_RTPT"}, {"tMVX_KPRX"}, {"tMVX_MAIN"},
                               {"tMVX_KPTX"}, {"tMVX_TONE"}, {"tMVX_DSPR"}, {"tMVX_LCD"}};

/// A developer clears it to keep a suspended task for study.
std::uint32_t tm_suspend_check_flag = 1;

int get_task_status() {
  int suspended = 0;
  for (WatchedTask& task : TaskInfo_Data) {
    const port::TaskId id = port::taskNameToId(task.name);
    if (id == port::TaskId::none) continue;
    task.suspended = port::taskIsSuspended(id);
    if (task.suspended) ++suspended;
  }
  return suspended;
}

// Names the tasks that the last look found suspended, even one resumed since.
void TM_reset_task() {
  for (const WatchedTask& task : TaskInfo_Data) {
    if (!task.suspended) continue;
    port::printf("################ SUSPEND TASK : %s\n", task.name);
    port::tt(port::taskNameToId(task.name));
  }
  reset_reason("Task Monitor");
}

void TM_Suspend_Check() {
  for (int counts = 1; get_task_status() != 0; ++counts) {
    if (counts == kFatalCounts) port::printf("%s() %s:%d\n", __func__, __FILE__, __LINE__);
    port::taskDelay(sec_2_ticks(1));
    if (counts == kFatalCounts) TM_reset_task();
  }
}

void TM_task(mxp_word /*argument*/) {
  port::taskDelay(sec_2_ticks(kFirstCheckSeconds));
  for (;;) {
    if (tm_suspend_check_flag != 0) TM_Suspend_Check();
    port::taskDelay(sec_2_ticks(kCheckSeconds));
  }
}

}  // namespace

int taskMonitor_init(std::uint32_t spy_level) {
  const SpyKey key = kv_spy_table_add_entry("TM", spy_level);
  mxp_tcb* task = nullptr;
  if (XtCreate(kMonitorTask, TM_task, 0, &task) != MXP_OK) {
    Xspy(key, SPY_MINOR, "TM: Error creating TM Task");
    return 0;
  }
  // The queue and its timer are for waits of the monitor's own; it watches the tasks without them.
  mxp_queue* queue = nullptr;
  if (XqCreate({"TMQ", kQueueDepth, task, kQueueEvents}, &queue) != MXP_OK) {
    Xspy(key, SPY_MINOR, "TM: Error creating TM MSG Queue");
  } else if (mxp_timer* timer = nullptr; XtmrCreate(0, queue, TmTimerMsg, &timer) != MXP_OK) {
    Xspy(key, SPY_MINOR, "TM: Error creating timer for Task Monitoring");
    return 0;
  }
  port::logMsg("[BOOTMSG] TM: TaskMonitoring Enabled and Initialized\n");
  return 1;
}

SHELL_VARIABLE(tm_suspend_check_flag);
SHELL_ROUTINE(get_task_status);
SHELL_ROUTINE(TM_reset_task);

}  // namespace orv
