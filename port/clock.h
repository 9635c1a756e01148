// Ticks, the time of day, and timers.
#pragma once

#include <cstdint>

#include "port/status.h"

namespace port {

/// A wait, in ticks of the system clock.
using Ticks = int;
inline constexpr Ticks NO_WAIT = 0;
inline constexpr Ticks WAIT_FOREVER = -1;

/// Starts the system clock's interrupt. Until then no wait ends and no timer expires.
void sysClkEnable();
int sysClkRateSet(int ticks_per_second);
int sysClkRateGet();

/// Ticks since the start. It wraps, so compare differences, never values.
std::uint32_t tickGet();
void tickSet(std::uint32_t ticks);

/// Milliseconds as ticks at the present rate, rounded down.
inline Ticks ms_to_ticks(std::int64_t milliseconds) {
  return static_cast<Ticks>(milliseconds * sysClkRateGet() / 1000);
}

/// The telephone's own calendar clock. It starts at 1970-01-01 00:00 and knows no time zone.
struct TimeOfDay {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;
};
TimeOfDay clock_gettime();
void clock_settime(TimeOfDay time);

/// A watchdog timer calls its routine once, at interrupt level. Tasks and interrupts may use one.
enum class WatchdogId : int { none = 0 };
using TimerRoutine = void (*)(std::uintptr_t argument);

WatchdogId wdCreate();
int wdDelete(WatchdogId watchdog);
/// Restarts a timer that is running. A delay of 0 ends at the next tick.
int wdStart(WatchdogId watchdog, Ticks delay, TimerRoutine routine, std::uintptr_t argument = 0);
int wdCancel(WatchdogId watchdog);

/// A POSIX timer calls its routine at task level, in the task "tTimerTask", so it may block.
enum class TimerId : int { none = 0 };

TimerId timer_create(TimerRoutine routine, std::uintptr_t argument = 0);
/// An expiry whose routine has not begun is dropped, here and in the two calls below.
int timer_delete(TimerId timer);
/// An interval of 0 makes a one-shot timer.
int timer_settime(TimerId timer, Ticks first, Ticks interval);
int timer_cancel(TimerId timer);

}  // namespace port
