// The executive's environment, and its fatal errors.
#include "pform/vxworks/mxp/src/blocks.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr int kTicksPerSecond = 500;
constexpr mxp_env_attr mvxEnvAttr = {
    .tasks = 30, .queues = 70, .timers = 150, .segments = 16, .sorted_queues = 0, .semaphores = 0};

bool environment_exists = false;

bool allocate_pools(const mxp_env_attr& limits) {
  return mvxEnv.tasks.allocate(limits.tasks) && mvxEnv.queues.allocate(limits.queues) &&
         mvxEnv.timers.allocate(limits.timers) && mvxEnv.segments.allocate(limits.segments);
}

// Blocks are shown by the low word of their address, which is all of it on the telephone.
unsigned shown(std::uintptr_t address) {
  return static_cast<unsigned>(address);
}

}  // namespace

mxp_env mvxEnv;

int mvxCreate() {
  port::sysClkRateSet(kTicksPerSecond);
  mvxCreateEnv(mvxEnvAttr);
  return 1;
}

int mvxCreateEnv(const mxp_env_attr& limits) {
  if (environment_exists) mvxDeleteEnv();
  if (limits.sorted_queues != 0 || limits.semaphores != 0) {
    fatal_error("Sorted Queue & Semaphore not supported");
  }
  if (!allocate_pools(limits)) fatal_error("Could not alloc control block objects");
  environment_exists = true;

  const port::PreemptionLock lock;
  mvxDbgInit();
  return MXP_OK;
}

void mvxDeleteEnv() {
  mvxDbgTerm();
  const port::PreemptionLock lock;
  mvxEnv.timers.for_each_in_use(XtmrDelete);
  mvxEnv.queues.for_each_in_use(XqDelete);
  mvxEnv.tasks.for_each_in_use(XtDelete);
  mvxEnv = {};
  environment_exists = false;
}

void mvxCheckEnv() {
  mvxEnv.tasks.for_each_in_use([](const mxp_tcb* task) {
    const auto block = reinterpret_cast<std::uintptr_t>(task);
    const auto id = static_cast<unsigned>(task->id);
    const std::uintptr_t spare = port::taskSpareGet(task->id);
    port::printf(
        "name=%4.4s MXP_TaskId=%8.8X  VxWorksId=%8.8X  VxWorksTCB=%8.8X  spareX=%8.8X  %s\n",
        task->name.c_str(), shown(block), id, id, shown(spare), spare == block ? "OK" : "ERROR");
  });
}
SHELL_ROUTINE(mvxCheckEnv);

void mvxSuspendEnv() {
  // An executive task that calls this must stop the others before it stops itself.
  const mxp_tcb* const caller = mvxTaskVx2Mxp(port::taskIdSelf());
  mvxEnv.tasks.for_each_in_use([&](const mxp_tcb* task) {
    if (task != caller) port::taskSuspend(task->id);
  });
  if (caller != nullptr) port::taskSuspend(caller->id);
}

void mvxResumeEnv() {
  mvxEnv.tasks.for_each_in_use(XtResume);
}

void X_beginCriticalSection(int* key) {
  *key = port::intLock();
}

void X_endCriticalSection(int key) {
  port::intUnlock(key);
}

void fatal_error(const char* text, const char* file, int line) {
  const port::TaskId caller = port::taskIdSelf();
  if (port::taskName(caller) == std::string_view("tShell")) {
    port::logMsg("FATAL ERROR - shell task (msg=%s, FILE=%s LINE=%d)\n", text, file, line);
    port::taskRestart(caller);
  } else {
    port::logMsg("FATAL ERROR - TASK SUSPENDING (msg=%s, FILE=%s LINE=%d)\n", text, file, line);
    port::taskSuspend(caller);
  }
}

int XfatalError(int code) {
  fatal_error("XfatalError Called", "unknown", 0);
  return code;
}

}  // namespace orv
