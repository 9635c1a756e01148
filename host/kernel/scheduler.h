// The kernel's own view of tasks and of the processor. Nothing outside this folder needs it.
#pragma once

#include <cstdint>
#include <string>

#include "host/kernel/fiber.h"
#include "host/kernel/id_table.h"
#include "host/kernel/simulation.h"
#include "host/kernel/tick.h"
#include "host/kernel/wait_queue.h"
#include "port/task.h"

namespace host {

inline constexpr int kDeviceLines = 40;
inline constexpr int kClockLine = kDeviceLines;

/// What the processor can be running: a task, or the interrupt handlers.
struct Context {
  Context(std::size_t stack_bytes, void (*body)()) : fiber(stack_bytes, body) {}

  Fiber fiber;
  /// Processor time that it has asked for and not had yet.
  Time owed{};
  bool interrupts_locked = false;
  port::Errno error = port::Errno::none;
};

struct Task : Context {
  Task(std::size_t stack_bytes, void (*body)());

  [[nodiscard]] bool is_ready() const { return !waiting && !suspended; }

  port::TaskId id = port::TaskId::none;
  std::string name;
  port::TaskEntry entry = nullptr;
  std::uintptr_t argument = 0;
  std::uintptr_t spare = 0;

  int own_priority = 0;
  /// More urgent than its own while a task waits for a mutex that it holds.
  int priority = 0;
  int mutexes_held = 0;
  int preemption_locks = 0;

  bool suspended = false;
  bool waiting = false;
  WaitQueue* queue = nullptr;  ///< Null during a plain delay.
  Task* next_waiter = nullptr;
  Timeout timeout;
  WaitQueue::Outcome outcome = WaitQueue::Outcome::woken;
};

inline IdTable<port::TaskId, Task>& tasks() {
  return IdTable<port::TaskId, Task>::instance();
}

/// Simulated time since this start.
Time uptime();

/// Null at interrupt level and outside the processor.
Task* running_task();
/// The same, for a call that may wait: anything but a task is a panic.
Task& waiting_caller();

/// Puts the task behind the ready tasks of its priority if it is ready, and out of line if not.
/// Like `end_wait`, it does not switch tasks: follow it with `reschedule`.
void requeue(Task& task);
void begin_wait(Task& task, port::Ticks timeout);
void end_wait(Task& task, WaitQueue::Outcome outcome);

/// Gives the processor to an interrupt or to another task, if the calling task should not have it.
void reschedule();

/// Take a task out of line and off its stack, for good or to begin again. When the task is the
/// caller they do not return.
void discard(std::unique_ptr<Task> task);
void rewind(Task& task);

/// Gives up the mutexes of a task that is being deleted or restarted.
void release_mutexes(Task& task);

/// Counts for `resourceShow`.
std::size_t semaphore_count();
std::size_t message_queue_count();
std::size_t timer_count();

/// What a power cut clears in each part of the kernel; `power_off` calls them all.
void power_off_clock();
void power_off_timers();
void power_off_queues();
void power_off_semaphores();
void power_off_console();
void power_off_log();
void power_off_shell();

}  // namespace host
