// Simulated time, and the processor that spends it, as the board models and the program see them.
//
// Everything runs on one host thread. Tasks and interrupt handlers are fibers; alarms, and whatever
// the program does between two runs, are the hardware and stand outside them all.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace host {

/// Simulated time since the program started. It goes on across resets.
using Time = std::chrono::nanoseconds;

Time now();

/// Something that hardware does at a set time, whatever the processor is doing. The action must
/// not wait or spend time; it may raise an interrupt and wake tasks. Alarms that are due together
/// go in the order they were set.
class Alarm {
 public:
  explicit Alarm(std::function<void()> action) : action_(std::move(action)) {}
  ~Alarm() { cancel(); }
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;

  /// Replaces an earlier setting.
  void set_at(Time when);
  void set_in(Time delay) { set_at(now() + delay); }
  void cancel();
  [[nodiscard]] bool is_set() const { return set_; }

 private:
  friend class Agenda;

  std::function<void()> action_;
  Time when_{};
  Alarm* next_ = nullptr;
  bool set_ = false;
};

/// Lets the running task or handler use up processor time. Alarms, interrupts and more urgent
/// tasks get their turn in it. Called from outside the processor, it does nothing.
void spend(Time duration);

/// Latches a request on an interrupt line.
void raise_interrupt(int line);

/// Starts the processor at the time `start`. "tRootTask", at priority 0, runs `hardware_init` with
/// interrupts locked and then `root_task`. Nothing happens until the first `run_until`.
void power_on(Time start, void (*hardware_init)(), void (*root_task)());

/// Cuts the processor's power between two runs, so that one process of tests can power it on many
/// times where a program powers it on once. Every task and handler is dropped where it stands,
/// never to run again; every timeout and alarm is cancelled; the clock reads zero. Semaphores,
/// queues and timers go back to the state they were made in, empty and unowned, and keep their ids:
/// the firmware makes some once and keeps their ids in its own memory, which a process keeps too.
/// The board's models keep their content.
void power_off();

/// Adds to what `power_off` clears: state beyond the kernel, such as the network stack's, that a
/// power cut wipes. Called once for each part, before the first power-off.
void clear_at_power_off(void (*clear)());

/// Runs the telephone until `now()` is `limit`. The processor may then be in mid-task.
void run_until(Time limit);

/// Ends the present run at `limit` if that is sooner. When the processor ends it at `now()`, it
/// stops at its next bus access or wait.
void shorten_run(Time limit);

/// When the telephone will next do anything unprompted: `now()` while the processor is busy.
Time next_activity();

/// Reports a broken rule of the platform, with the running task and its stack trace, and aborts.
[[noreturn]] void panic(const char* what);

/// Makes `port::rand` and `port::random_bytes` repeatable. Without it they are truly random.
void seed_random(std::uint64_t seed);

}  // namespace host
