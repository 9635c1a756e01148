// A 16-bit timer of the chip.
#include "host/board/timer16.h"

#include "host/board/chip.h"

namespace host {

// Counts down in simulated time by setting one alarm for the whole period. Writing the control
// register starts or cancels it, and a change of the reset line clears the registers and cancels
// it.
Timer16::Timer16(const port::Timer16& wiring)
    : RegisterBlock(wiring.registers, kPrescale + 4), wiring_(wiring) {
  chip().reset_lines.watch(
      wiring.reset_line,
      [this](bool /*running*/) {
        control_ = load_ = prescale_ = 0;
        zero_.cancel();
      },
      this);
}

Timer16::~Timer16() {
  chip().reset_lines.forget(this);
}

std::uint16_t& Timer16::register_at(std::uint32_t offset) {
  if (offset == kControl) return control_;
  return offset == kLoad ? load_ : prescale_;
}

std::optional<std::uint32_t> Timer16::read_register(std::uint32_t offset) {
  return register_at(offset);
}

bool Timer16::write_register(std::uint32_t offset, std::uint32_t value) {
  if (!chip().reset_lines.level(wiring_.reset_line)) return false;
  register_at(offset) = static_cast<std::uint16_t>(value);
  if (offset == kControl) count_down();
  return true;
}

void Timer16::count_down() {
  if ((control_ & kRun) == 0) return zero_.cancel();
  // Both registers count from zero: load 999 with prescale 1 gives 2000 cycles. The 64-bit type
  // holds the largest product, 65536 times 65536.
  const std::int64_t cycles = (std::int64_t{load_} + 1) * (prescale_ + 1);
  period_ = Time(std::chrono::seconds(cycles)) / kBusClock;
  zero_.set_in(period_);
}

void Timer16::expire() {
  if ((control_ & kAutoReload) != 0) {
    // Reuses the period from the last control write, so a new load value waits for the next one.
    zero_.set_in(period_);
  } else {
    control_ = 0;
  }
  raise_interrupt(wiring_.interrupt_line);
}

}  // namespace host
