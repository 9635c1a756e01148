// The MXP executive: tasks, event bits, queues and timers from fixed pools.
//
// Calls that return `int` return an `mxp_rc`. Any task may make them; `XqPost`, `XqInquiry`,
// `XevPost`, `XtmrStart` and `XtmrAbort` are also safe at interrupt level. Misuse is a fatal
// error: it is logged, and the calling task is suspended.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "port/clock.h"
#include "port/task.h"

namespace orv {

enum mxp_rc : int {
  MXP_OK = 0,
  MXP_NAME_NOT_FOUND = 1,
  MXP_TIMEOUT = 2,
  MXP_DUPLICATE_SEGMENT = 3,
  MXP_NO_TASK_BLOCK = 4,
  MXP_INVALID_TASK = 5,
  MXP_NO_QUEUE_BLOCK = 7,
  MXP_INVALID_QUEUE = 8,
  MXP_QUEUE_FULL = 9,
  MXP_QUEUE_EMPTY = 10,
  MXP_NO_EVENT = 12,
  MXP_NO_MEMORY = 18,
  MXP_NOT_OWNER = 19,
  MXP_NO_SEGMENT_BLOCK = 20,
  MXP_INVALID_SEGMENT = 21,
  MXP_FREED_TWICE = 22,
  MXP_FOREIGN_BUFFER = 23,
  MXP_PARTITION_NOT_FOUND = 24,
  MXP_NO_TIMER_BLOCK = 25,
  MXP_TIMER_EXPIRED = 27,
  MXP_TIMER_IDLE = 28,
  MXP_NULL_OUTPUT = 30,
  MXP_GUARD_DAMAGED = 32,
  MXP_NO_THREAD_FUNCTION = 47,
  MXP_UNEXPECTED = 100,
  MXP_OS_ERROR = 1000,  ///< The operating system's error number is added to it.
};

/// Objects are known by the first four characters of their names.
using mxp_name = base::FixedText<4>;
/// What a queue carries: as a rule, the address of a record that the sender owns.
using mxp_word = std::uintptr_t;
using mxp_events = std::uint32_t;

struct mxp_tcb;
struct mxp_queue;
struct mxp_timer;

// The environment

struct mxp_env_attr {
  std::uint32_t tasks;
  std::uint32_t queues;
  std::uint32_t timers;
  std::uint32_t segments;
  std::uint32_t sorted_queues;
  std::uint32_t semaphores;
};

/// Sets the clock to 500 ticks a second and creates the system's environment. Returns 1.
int mvxCreate();
/// Deletes the environment that exists, if one does, with all its objects.
int mvxCreateEnv(const mxp_env_attr& limits);
void mvxDeleteEnv();
/// Lists the tasks, and whether each is still linked to its operating-system task.
void mvxCheckEnv();
/// Suspend or resume every executive task.
void mvxSuspendEnv();
void mvxResumeEnv();

// Tasks. Where a call says so, a null task is the caller.

struct mxp_task_attr {
  mxp_name name;
  std::uint8_t priority;
  std::uint32_t stack_size;
};

/// The operating system knows the task as "tMVX_" and its name. `*task` is set before it runs.
int XtCreate(const mxp_task_attr& attr, port::TaskEntry entry, mxp_word argument, mxp_tcb** task);
/// Null is the caller, to which the call then does not return.
int XtDelete(mxp_tcb* task);
int XtIdentify(std::string_view name, mxp_tcb** task);
/// For the caller only. WAIT_FOREVER suspends it until `XtResume`.
int XtSleep(mxp_tcb* task, port::Ticks ticks);
int XtResume(mxp_tcb* task);
/// Turn preemption off and on, for the caller only.
int XtLock(mxp_tcb* task);
int XtUnlock(mxp_tcb* task);
/// Null when the task is not an executive task.
mxp_tcb* mvxTaskVx2Mxp(port::TaskId id);
/// Added to the priority of every task that is created afterwards.
void mvxSetAppPriorityBase(int base);

// Event bits

enum mxp_wait_mode : std::uint32_t { MXP_WAIT_ANY = 0, MXP_WAIT_ALL = 1 };

/// Waits for the caller's own bits, and clears the mask's. Executive tasks only.
int XevWait(mxp_events mask, mxp_wait_mode mode, port::Ticks timeout, mxp_events* matched);
int XevPost(mxp_tcb* task, mxp_events bits);
int XevClear(mxp_tcb* task, mxp_events bits);
int XevInquiry(mxp_tcb* task, mxp_events* pending);

// Queues

struct mxp_queue_attr {
  mxp_name name;
  std::uint32_t depth;
  /// Each post raises `event_mask` on this task, if there is one.
  mxp_tcb* owner = nullptr;
  mxp_events event_mask = 0;
};

int XqCreate(const mxp_queue_attr& attr, mxp_queue** queue);
int XqDelete(mxp_queue* queue);
/// Never waits. Like the two calls below, it fails for a null queue.
int XqPost(mxp_queue* queue, mxp_word message);
int XqWait(mxp_queue* queue, port::Ticks timeout, mxp_word* message);
int XqInquiry(mxp_queue* queue, int* count);
int XqIdentify(std::string_view name, mxp_queue** queue);

// Timers

enum class mxp_timer_state : std::uint8_t { free = 0, idle = 1, running = 2, expired = 4 };

/// On expiry a timer either posts `message` to `queue`, or raises `events` on the task that
/// created it. Give one of the two.
int XtmrCreate(mxp_events events, mxp_queue* queue, mxp_word message, mxp_timer** timer);
/// Restarts a running timer. A reload of 0 or -1 makes it fire once.
int XtmrStart(mxp_timer* timer, port::Ticks ticks, port::Ticks reload);
/// Leaves the timer idle. Returns MXP_OK only when it was running.
int XtmrAbort(mxp_timer* timer);
int XtmrDelete(mxp_timer* timer);
int XtmrInquiry(mxp_timer* timer, mxp_timer_state* state);
int XgetTicks(std::uint32_t* ticks);
int XsetTicks(std::uint32_t ticks);

// Critical sections and fatal errors

void X_beginCriticalSection(int* key);
void X_endCriticalSection(int key);
/// Returns `code`, if the calling task is ever resumed.
int XfatalError(int code);

// Threads: tasks that call one function to start, and another with each set of event bits.

using mxp_thread_function = void (*)(mxp_word argument);
using mxp_thread_event_function = void (*)(mxp_word argument, mxp_events events);

int XthCreate(const mxp_task_attr& attr, mxp_thread_function start,
              mxp_thread_event_function on_event, mxp_word argument, mxp_tcb** task);
int XthSetEventMask(mxp_tcb* task, mxp_events mask, mxp_wait_mode mode);
int XthSleep(mxp_tcb* task, port::Ticks ticks, mxp_thread_function then, mxp_word argument);

// The same with plain arguments and milliseconds. A failure is printed, and gives null or 0.

mxp_tcb* mvx_create_task(std::string_view name, port::TaskEntry entry, mxp_word argument,
                         std::uint8_t priority, std::uint32_t stack_size);
int mvx_delete_task(mxp_tcb* task);
mxp_queue* mvx_create_queue(std::string_view name, mxp_tcb* owner, std::uint16_t depth,
                            std::uint16_t event_mask);
int mvx_delete_queue(mxp_queue* queue);
void mvx_send_queuemsg(mxp_queue* queue, mxp_word message);
mxp_timer* mvx_create_timer(mxp_events events, mxp_word message, mxp_queue* const* queue);
int mvx_start_timer(mxp_timer* timer, int milliseconds, port::Ticks reload);
int mvx_stop_timer(mxp_timer* timer);
int mvx_sleep(mxp_tcb* task, int milliseconds);

}  // namespace orv
