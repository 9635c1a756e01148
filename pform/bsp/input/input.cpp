// The 10 ms interrupt that scans the keypad and the hook switch.
#include "pform/bsp/input/input.h"

#include "pform/application/ui/key_reports.h"
#include "pform/bsp/input/hook_switch.h"
#include "pform/bsp/input/keypad_poll.h"
#include "pform/bsp/periodic_timer.h"
#include "port/clock.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint32_t kScanMicroseconds = 10'000;
constexpr std::uint32_t kScansPerHookSample = 3;
constexpr std::uint32_t kDebounceClock = 5;
constexpr std::uint16_t kColumnMask = 0xFF00;
constexpr std::uint16_t kRowMask = 0x00FF;
/// Presses are not timed here: the main task has timers for that.
constexpr std::uint32_t kReportedDuration = 200;

port::KeypadHal keypad;
std::uint32_t timer1_count = 0;

void vlm_keypad_scan() {
  const auto change = vlm_kpad_poll(keypad);
  if (!change) return;
  if (change->down) {
    KeypadDownHandler(change->row, change->column);
  } else {
    KeypadUpHandler(change->row, change->column, kReportedDuration);
  }
}

void timer_func_10ms() {
  ++timer1_count;
  vlm_keypad_scan();
  if (timer1_count % kScansPerHookSample == 0) new_hookswitch_scan();
}

/// The time of day in milliseconds.
std::int64_t currentTime() {
  const port::TimeOfDay time = port::clock_gettime();
  return time.seconds * 1000 + time.nanoseconds / 1'000'000;
}

}  // namespace

int kpad_drv_init(port::Address controller, std::uint32_t bus_clock) {
  keypad = port::keypad_hal_start(controller, kDebounceClock, bus_clock, kColumnMask, kRowMask);
  hookswitch_dev_init();
  start_periodic_timer(port::kTimer1, bus_clock, kScanMicroseconds, timer_func_10ms);
  return 0;
}

SHELL_ROUTINE(currentTime);
SHELL_VARIABLE(timer1_count);

}  // namespace orv
