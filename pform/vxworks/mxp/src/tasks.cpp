// Executive tasks, their event bits, and threads.
#include <utility>

#include "pform/vxworks/mxp/src/blocks.h"

namespace orv {
namespace {

constexpr mxp_events kAllEvents = ~mxp_events{0};

int mvxp_task_priority_offset = 0;

mxp_tcb* calling_task() {
  return mvxTaskVx2Mxp(port::taskIdSelf());
}

void require_caller(const mxp_tcb* task, const char* complaint) {
  if (task != nullptr && task != calling_task()) fatal_error(complaint);
}

int result_of(int status) {
  return status == port::OK ? MXP_OK : os_error();
}

bool satisfied(mxp_events pending, mxp_events mask, mxp_wait_mode mode) {
  return mode == MXP_WAIT_ANY ? (pending & mask) != 0 : (pending & mask) == mask;
}

void thread_body(mxp_word) {
  const mxp_tcb& thread = *calling_task();
  if (thread.thread_start == nullptr || thread.thread_event == nullptr) {
    XfatalError(MXP_NO_THREAD_FUNCTION);
    return;
  }
  thread.thread_start(thread.thread_argument);
  for (;;) {
    mxp_events events = 0;
    if (const int rc = XevWait(kAllEvents, MXP_WAIT_ANY, port::WAIT_FOREVER, &events)) {
      XfatalError(rc);
    } else {
      thread.thread_event(thread.thread_argument, events);
    }
  }
}

}  // namespace

int XtCreate(const mxp_task_attr& attr, port::TaskEntry entry, mxp_word argument, mxp_tcb** task) {
  mxp_tcb* const block = mvxEnv.tasks.take();
  if (block == nullptr) return MXP_NO_TASK_BLOCK;
  block->name = attr.name;
  block->wake_up = port::semBCreate(port::SemState::empty);

  // The new task must not run before it is linked to its block.
  const port::PreemptionLock lock;
  if (block->wake_up != port::SemId::none) {
    const auto name = base::FixedText<9>::format("tMVX_%s", attr.name.c_str());
    block->id = port::taskSpawn(name, attr.priority + mvxp_task_priority_offset, attr.stack_size,
                                entry, argument);
  }
  if (block->id == port::TaskId::none) {
    const int rc = os_error();
    port::semDelete(block->wake_up);
    mvxEnv.tasks.release(block);
    return rc;
  }
  port::taskSpareSet(block->id, reinterpret_cast<std::uintptr_t>(block));
  if (task != nullptr) *task = block;
  return MXP_OK;
}

int XtDelete(mxp_tcb* task) {
  if (task == nullptr) task = calling_task();
  if (task == nullptr) fatal_error("XtDelete(NULL) called for non-mxp task");
  if (TCB_INVALID(task)) return MXP_INVALID_TASK;

  const port::TaskId id = task->id;
  const bool self = id == port::taskIdSelf();
  if (!self && port::taskDelete(id) != port::OK) return os_error();
  if (port::semDelete(task->wake_up) != port::OK) return os_error();
  mvxEnv.tasks.release(task);
  return self ? result_of(port::taskDelete(id)) : MXP_OK;
}

int XtIdentify(std::string_view name, mxp_tcb** task) {
  *task = mvxEnv.tasks.find(name);
  return *task != nullptr ? MXP_OK : MXP_NAME_NOT_FOUND;
}

int XtSleep(mxp_tcb* task, port::Ticks ticks) {
  require_caller(task, "XtSleep for non current task");
  return result_of(ticks == port::WAIT_FOREVER ? port::taskSuspend(port::taskIdSelf())
                                               : port::taskDelay(ticks));
}

int XtResume(mxp_tcb* task) {
  return result_of(port::taskResume(task != nullptr ? task->id : port::TaskId::none));
}

int XtLock(mxp_tcb* task) {
  require_caller(task, "XtLock for non current task");
  port::taskLock();
  return MXP_OK;
}

int XtUnlock(mxp_tcb* task) {
  require_caller(task, "XtUnlock for non current task");
  port::taskUnlock();
  return MXP_OK;
}

mxp_tcb* mvxTaskVx2Mxp(port::TaskId id) {
  auto* const block = reinterpret_cast<mxp_tcb*>(port::taskSpareGet(id));
  return block != nullptr && block->id == id ? block : nullptr;
}

void mvxSetAppPriorityBase(int base) {
  mvxp_task_priority_offset = base;
}

int XevWait(mxp_events mask, mxp_wait_mode mode, port::Ticks timeout, mxp_events* matched) {
  *matched = 0;
  mxp_tcb* const task = calling_task();
  if (task == nullptr) {
    fatal_error("XevWait called by non-mxp task");
    return MXP_INVALID_TASK;
  }
  if (mode != MXP_WAIT_ANY && mode != MXP_WAIT_ALL) fatal_error("XevWait condition illegal");

  const port::InterruptLock lock;  // It lapses while the task sleeps.
  while (!satisfied(task->pending, mask, mode)) {
    if (timeout == port::NO_WAIT) return MXP_NO_EVENT;
    task->wait_mode = mode;
    task->wait_mask = mask;
    task->waiting = true;
    if (port::semTake(task->wake_up, timeout) == port::OK) continue;
    if (port::errnoGet() != port::Errno::timeout) return os_error();
    // A post just after the time-out gave the semaphore. Its bits stay pending for the next wait.
    if (!std::exchange(task->waiting, false)) port::semTake(task->wake_up, port::NO_WAIT);
    return MXP_TIMEOUT;
  }
  *matched = task->pending & mask;
  task->pending &= ~mask;
  return MXP_OK;
}

int XevPost(mxp_tcb* task, mxp_events bits) {
  if (TCB_INVALID(task)) return MXP_INVALID_TASK;
  const port::InterruptLock lock;
  task->pending |= bits;
  if (task->waiting && satisfied(task->pending, task->wait_mask, task->wait_mode)) {
    task->waiting = false;
    port::semGive(task->wake_up);
  }
  return MXP_OK;
}

int XevClear(mxp_tcb* task, mxp_events bits) {
  const port::InterruptLock lock;
  task->pending &= ~bits;
  return MXP_OK;
}

int XevInquiry(mxp_tcb* task, mxp_events* pending) {
  *pending = task->pending;
  return MXP_OK;
}

int XthCreate(const mxp_task_attr& attr, mxp_thread_function start,
              mxp_thread_event_function on_event, mxp_word argument, mxp_tcb** task) {
  const port::PreemptionLock lock;
  if (const int rc = XtCreate(attr, thread_body, 0, task)) return rc;
  (*task)->thread_start = start;
  (*task)->thread_event = on_event;
  (*task)->thread_argument = argument;
  return MXP_OK;
}

int XthSetEventMask(mxp_tcb* task, mxp_events mask, mxp_wait_mode mode) {
  if (task == nullptr) task = calling_task();
  if (TCB_INVALID(task)) return MXP_INVALID_TASK;
  task->wait_mask = mask;
  task->wait_mode = mode;
  return MXP_OK;
}

int XthSleep(mxp_tcb* task, port::Ticks ticks, mxp_thread_function then, mxp_word argument) {
  if (task == nullptr) task = calling_task();
  if (TCB_INVALID(task)) return MXP_INVALID_TASK;
  const int rc = XtSleep(task, ticks);
  if (rc == MXP_OK) then(argument);
  return rc;
}

}  // namespace orv
