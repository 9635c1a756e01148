// Keeps the external watchdog's line moving.
#include "pform/bsp/watchdog.h"

#include "pform/bsp/board_facts.h"
#include "pform/bsp/periodic_timer.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/status.h"

namespace orv {
namespace {

constexpr std::uint32_t kRefreshMicroseconds = 100'000;

int refresh_level = 0;
int toggle_level = 0;

int write_and_invert(int& level) {
  port::tnetv1050_gpio_out(kWatchdogGpio, level);
  return level ^= 1;
}

void refresh_watchdog() {
  write_and_invert(refresh_level);
}

/// Lets the watchdog reset the board, which shows that it would.
void Reset_by_EXWatchdog() {
  constexpr std::uint32_t kPasses = 1'000'000;
  port::timer16_stop(port::kTimer0);
  port::intDisable(port::kTimer0.interrupt_line);
  port::tnetv1050_gpio_out(kWatchdogGpio, 1);
  for (;;) port::spin(kPasses);
}

}  // namespace

void enable_refresh_watchdog() {
  const int result =
      start_periodic_timer(port::kTimer0, sys_vbus_clock(), kRefreshMicroseconds, refresh_watchdog);
  if (result == port::OK) {
    port::printf("watchdog_timer create success[ret=%d]\n", result);
  } else {
    port::printf("watchdog_timer create fail[ret=%d]\n", result);
  }
}

int watchdog_toggle() {
  return write_and_invert(toggle_level);
}

SHELL_ROUTINE(Reset_by_EXWatchdog);

}  // namespace orv
