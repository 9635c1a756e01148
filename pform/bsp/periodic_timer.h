// A periodic interrupt from one of the chip's 16-bit timers.
#pragma once

#include <cstdint>

#include "port/chip.h"
#include "port/interrupt.h"

namespace orv {

/// Resets the timer, connects `handler` and starts it. Returns the result of setting its period;
/// the timer is started whatever that is.
inline int start_periodic_timer(const port::Timer16& timer, std::uint32_t bus_clock,
                                std::uint32_t microseconds, port::InterruptHandler handler) {
  port::tnetv1050_reset_ctrl(timer.reset_line, port::IN_RESET);
  port::tnetv1050_reset_ctrl(timer.reset_line, port::OUT_OF_RESET);
  port::intConnect(timer.interrupt_line, handler);
  port::intEnable(timer.interrupt_line);
  const int result =
      port::timer16_set_params(timer, bus_clock, port::Timer16Mode::auto_reload, microseconds);
  port::timer16_start(timer);
  return result;
}

}  // namespace orv
