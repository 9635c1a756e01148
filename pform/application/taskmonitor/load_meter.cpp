// The CPU-load meter, and the panic that stops every executive task. All is started from the shell.
#include <algorithm>
#include <array>
#include <utility>

#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/bus.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint32_t kProcessorKips = 160812;
constexpr std::uint32_t kKiloInstructionsPerPass = 2;
constexpr double kBusyBelowPercent = 10;
/// The idle task counts only the time that no other task wants, so it must come after all of them.
constexpr std::uint8_t kLowestPriority = 255;
constexpr std::uint8_t kMeasurePriority = 1;

// Counts are in thousands of instructions, and intervals in milliseconds.
std::uint32_t qxa_pform_kips = kProcessorKips;
std::uint32_t qxa_idle_max = kProcessorKips;
std::uint32_t qxa_idle_max_interval = 1000;
std::uint32_t qxa_idle_measure_interval = 30000;
std::uint32_t qxa_idle_print_interval = 30000;
std::uint32_t qxa_taskbeat_interval = 125;
std::uint32_t qxa_heartbeat_enable = 0;
std::uint32_t qxa_idle_auto_max = 0;
std::uint32_t qxa_idle_count = 0;
std::uint32_t qxa_idle_value = 0;
std::array<std::uint32_t, 8192> qxa_idle_hist{};
std::uint32_t qxa_idle_hist_pos = 0;
std::uint32_t qxa_measure_count = 0;
std::uint32_t qxa_mxp_running = 0;

SpyKey idle_key = kSpyAllKeys;

void qxa_idle_loop(mxp_word /*argument*/) {
  for (;;) {
    port::run_instructions(kKiloInstructionsPerPass * 1000);
    qxa_idle_count += kKiloInstructionsPerPass;
  }
}

/// At least one tick, whatever was typed for an interval. Returns the time slept.
std::uint32_t sleep_ms(std::uint32_t milliseconds) {
  const int rate = port::sysClkRateGet();
  const std::int64_t ticks =
      std::max<std::int64_t>((std::int64_t{milliseconds} * rate + 999) / 1000, 1);
  XtSleep(nullptr, static_cast<port::Ticks>(std::min<std::int64_t>(ticks, INT32_MAX)));
  return static_cast<std::uint32_t>(ticks * 1000 / rate);
}

std::uint32_t sleep_one_interval() {
  const std::uint32_t step =
      qxa_heartbeat_enable != 0 ? qxa_taskbeat_interval : qxa_idle_measure_interval;
  std::uint32_t slept = 0;
  do {
    slept += sleep_ms(step);
    ++qxa_measure_count;
  } while (slept < qxa_idle_measure_interval);
  return slept;
}

void record(std::uint32_t idle, std::uint32_t interval) {
  qxa_idle_value = idle;
  qxa_idle_hist[qxa_idle_hist_pos] = idle;
  qxa_idle_hist_pos = (qxa_idle_hist_pos + 1) % qxa_idle_hist.size();
  if (qxa_idle_auto_max != 0 && idle > qxa_idle_max) {
    qxa_idle_max = idle;
    qxa_idle_max_interval = interval;
  }
}

void report(std::uint32_t idle, std::uint32_t interval) {
  const double mips = static_cast<double>(idle) / interval;
  const auto kips = static_cast<int>(mips * 1000);
  const auto most = static_cast<int>(qxa_idle_max);
  if (qxa_idle_max == 0) {
    Xspy(idle_key, SPY_EVENT, "Idle/Max KIPS: %6d / %6d --- MIPs avail: %6.2f  CPU Idle: N/A", kips,
         most, mips);
    return;
  }
  const double percent = mips * qxa_idle_max_interval / qxa_idle_max * 100;
  Xspy(idle_key, percent > kBusyBelowPercent ? SPY_EVENT : SPY_MINOR,
       "Idle/Max KIPS: %6d / %6d --- MIPs avail: %6.2f  CPU Idle: %6.2f%%", kips, most, mips,
       percent);
}

void qxa_measure_loop(mxp_word /*argument*/) {
  sleep_ms(qxa_taskbeat_interval);
  for (std::uint32_t unreported = 0;;) {
    const std::uint32_t before = qxa_idle_count;
    const std::uint32_t interval = sleep_one_interval();
    record(qxa_idle_count - before, interval);
    unreported += interval;
    if (qxa_idle_print_interval == 0 || unreported < qxa_idle_print_interval) continue;
    unreported = 0;
    report(qxa_idle_value, interval);
  }
}

void kv_idle_create() {
  static bool created = false;
  if (std::exchange(created, true)) {
    port::printf("Idle Measurement Tasks already created\n");
    return;
  }
  qxa_pform_kips = qxa_idle_max = kProcessorKips;
  idle_key = kv_spy_table_add_entry("IDLE", SPY_MINOR);
  port::printf("About to create Idle Task\n");
  if (mvx_create_task("IDLE", qxa_idle_loop, 0, kLowestPriority, 4096) == nullptr) return;
  port::printf("About to create Measurement Task\n");
  if (mvx_create_task("MEAS", qxa_measure_loop, 0, kMeasurePriority, 8192) == nullptr) return;
  port::printf("Idle Measurement Tasks created\n");
}

void qxa_panic(const char* why) {
  qxa_mxp_running = 0;
  mvxSuspendEnv();
  port::logMsg("PANIC - %s, all MXP tasks suspended\n", why);
}

void qxa_unpanic() {
  qxa_mxp_running = 1;
  mvxResumeEnv();
  port::logMsg("UNPANIC - all MXP tasks resumed\n");
}

SHELL_ROUTINE(kv_idle_create);
SHELL_ROUTINE(qxa_panic);
SHELL_ROUTINE(qxa_unpanic);
SHELL_VARIABLE(qxa_pform_kips);
SHELL_VARIABLE(qxa_idle_max);
SHELL_VARIABLE(qxa_idle_max_interval);
SHELL_VARIABLE(qxa_idle_measure_interval);
SHELL_VARIABLE(qxa_idle_print_interval);
SHELL_VARIABLE(qxa_taskbeat_interval);
SHELL_VARIABLE(qxa_heartbeat_enable);
SHELL_VARIABLE(qxa_idle_auto_max);
SHELL_VARIABLE(qxa_idle_count);
SHELL_VARIABLE(qxa_idle_value);
SHELL_VARIABLE(qxa_measure_count);
SHELL_VARIABLE(qxa_mxp_running);

}  // namespace
}  // namespace orv
