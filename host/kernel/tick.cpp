// The system clock and the time of day.
#include "host/kernel/tick.h"

#include <algorithm>

#include "host/kernel/id_table.h"
#include "host/kernel/scheduler.h"
#include "host/kernel/simulation.h"

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr int kFastestRate = 5000;

struct SystemClock {
  bool enabled = false;
  int rate = 60;
  Time period = Time(1s) / rate;
  Time epoch{};  // When the count was `count_at_epoch`.
  std::int64_t count_at_epoch = 0;
  std::uint32_t tick_offset = 0;
  Timeout* earliest = nullptr;

  [[nodiscard]] std::int64_t count() const {
    return count_at_epoch + (enabled ? (now() - epoch) / period : 0);
  }

  // Ticks fall on whole periods of simulated time, whatever moment the rate was set at.
  void run_at(int new_rate, bool enable) {
    count_at_epoch = count();
    rate = new_rate;
    period = Time(1s) / rate;
    epoch = now() - now() % period;
    enabled = enable;
    Timeout::arm_clock();
  }
};

constinit SystemClock system_clock;
Alarm clock_alarm([] { raise_interrupt(kClockLine); });

// The time of day is kept as what it read at one moment, so that any year fits.
port::TimeOfDay time_set_to;
Time time_set_after{};

}  // namespace

void power_off_clock() {
  while (system_clock.earliest != nullptr) system_clock.earliest->cancel();
  system_clock = SystemClock{};
  time_set_to = {};
  time_set_after = {};
}

void Timeout::start(port::Ticks delay) {
  cancel();
  due_ = system_clock.count() + std::max(delay, 1);
  Timeout** link = &system_clock.earliest;
  while (*link != nullptr && (*link)->due_ <= due_) link = &(*link)->next_;
  next_ = std::exchange(*link, this);
  running_ = true;
  if (system_clock.earliest == this) arm_clock();
}

void Timeout::cancel() {
  if (!std::exchange(running_, false)) return;
  Timeout** link = &system_clock.earliest;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
}

void Timeout::announce() {
  const std::int64_t count = system_clock.count();
  while (system_clock.earliest != nullptr && system_clock.earliest->due_ <= count) {
    Timeout& due = *system_clock.earliest;
    due.cancel();
    due.action_();
  }
  arm_clock();
}

void Timeout::arm_clock() {
  const SystemClock& clock = system_clock;
  if (!clock.enabled || clock.earliest == nullptr) return;
  clock_alarm.set_at(clock.epoch + (clock.earliest->due_ - clock.count_at_epoch) * clock.period);
}

}  // namespace host

namespace port {

using host::system_clock;

void sysClkEnable() {
  system_clock.run_at(system_clock.rate, true);
}

int sysClkRateSet(int ticks_per_second) {
  if (ticks_per_second < 1 || ticks_per_second > host::kFastestRate) {
    return host::fail(Errno::invalid);
  }
  system_clock.run_at(ticks_per_second, system_clock.enabled);
  return OK;
}

int sysClkRateGet() {
  return system_clock.rate;
}

std::uint32_t tickGet() {
  return static_cast<std::uint32_t>(system_clock.count()) + system_clock.tick_offset;
}

void tickSet(std::uint32_t ticks) {
  system_clock.tick_offset = ticks - static_cast<std::uint32_t>(system_clock.count());
}

TimeOfDay clock_gettime() {
  const host::Time passed =
      host::uptime() - host::time_set_after + host::Time(host::time_set_to.nanoseconds);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(passed);
  return {host::time_set_to.seconds + seconds.count(),
          static_cast<std::int32_t>((passed - seconds).count())};
}

void clock_settime(TimeOfDay time) {
  host::time_set_to = time;
  host::time_set_after = host::uptime();
}

}  // namespace port
