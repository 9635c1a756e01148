// Watchdog timers, and POSIX timers with the task that runs their routines.
#include "host/kernel/scheduler.h"

namespace host {
namespace {

constexpr int kTimerTaskPriority = 2;
constexpr std::size_t kTimerTaskStack = 16 * 1024;

struct Watchdog {
  port::TimerRoutine routine = nullptr;
  std::uintptr_t argument = 0;
  Timeout timeout{[this] { routine(argument); }};
};

WaitQueue& timer_task_wait() {
  static auto* const queue = new WaitQueue;
  return *queue;
}

struct PosixTimer {
  void expire() {
    if (interval > 0) timeout.start(interval);
    expired = true;
    timer_task_wait().wake_one();
  }

  port::TimerRoutine routine = nullptr;
  std::uintptr_t argument = 0;
  port::Ticks interval = 0;
  bool expired = false;
  Timeout timeout{[this] { expire(); }};
};

IdTable<port::WatchdogId, Watchdog>& watchdogs() {
  return IdTable<port::WatchdogId, Watchdog>::instance();
}

IdTable<port::TimerId, PosixTimer>& timers() {
  return IdTable<port::TimerId, PosixTimer>::instance();
}

void timer_task() {
  for (;;) {
    if (PosixTimer* const due = timers().find_if([](auto& timer) { return timer.expired; })) {
      due->expired = false;
      due->routine(due->argument);
    } else {
      timer_task_wait().wait();
    }
  }
}

}  // namespace

void power_off_timers() {
  timers().for_each([](PosixTimer& timer) { timer.expired = false; });
  timer_task_wait().forget();
}

std::size_t timer_count() {
  return watchdogs().size() + timers().size();
}

}  // namespace host

namespace port {

using namespace host;

WatchdogId wdCreate() {
  return watchdogs().add(std::make_unique<Watchdog>());
}

int wdDelete(WatchdogId watchdog) {
  return watchdogs().destroy(watchdog);
}

int wdStart(WatchdogId watchdog, Ticks delay, TimerRoutine routine, std::uintptr_t argument) {
  Watchdog* const found = watchdogs().find(watchdog);
  if (found == nullptr) return fail(Errno::invalid_id);
  found->routine = routine;
  found->argument = argument;
  found->timeout.start(delay);
  return OK;
}

int wdCancel(WatchdogId watchdog) {
  Watchdog* const found = watchdogs().find(watchdog);
  if (found == nullptr) return fail(Errno::invalid_id);
  found->timeout.cancel();
  return OK;
}

TimerId timer_create(TimerRoutine routine, std::uintptr_t argument) {
  if (taskNameToId("tTimerTask") == TaskId::none) {
    taskSpawn("tTimerTask", kTimerTaskPriority, kTimerTaskStack, timer_task);
  }
  auto timer = std::make_unique<PosixTimer>();
  timer->routine = routine;
  timer->argument = argument;
  return timers().add(std::move(timer));
}

int timer_delete(TimerId timer) {
  return timers().destroy(timer);
}

int timer_settime(TimerId timer, Ticks first, Ticks interval) {
  PosixTimer* const found = timers().find(timer);
  if (found == nullptr) return fail(Errno::invalid_id);
  found->expired = false;
  found->interval = interval;
  found->timeout.start(first);
  return OK;
}

int timer_cancel(TimerId timer) {
  PosixTimer* const found = timers().find(timer);
  if (found == nullptr) return fail(Errno::invalid_id);
  found->expired = false;
  found->timeout.cancel();
  return OK;
}

}  // namespace port
