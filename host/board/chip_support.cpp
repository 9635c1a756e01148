// The chip's support package, as drivers of the modelled registers.
#include <algorithm>
#include <array>

#include "host/board/chip.h"
#include "host/board/keypad.h"
#include "host/board/timer16.h"
#include "port/chip.h"
#include "port/interrupt.h"
#include "port/keypad.h"
#include "port/status.h"

namespace port {
namespace {

// Turns the firmware's support calls into reads and writes of the modelled registers. The reset,
// pin-group and GPIO calls share one routine that changes a single bit, while the timer and keypad
// calls write the words of a register block whose address the caller gives. Clock rates are the
// exception: they live in a table here and reach no register, so they read as 0 until they are
// set. Calls that take a line or clock number check its range first and otherwise do nothing, or
// return 0 or `ERROR`.
constexpr int kGpioLines = 64;
constexpr Address kPinGroupRegister = 0xA8611608;
constexpr std::uint64_t kTimerRange = 0x10000;

std::array<std::uint32_t, 4> clock_rates{};

/// Sets or clears one bit of the registers that begin at `first`, 32 to a register.
void write_bit(Address first, int number, bool set) {
  const Address address = first + static_cast<Address>(number / 32 * 4);
  const std::uint32_t bit = 1U << (number % 32);
  // The read and the write must stay together: an interrupt handler that changed another bit of
  // this word in between would have its change overwritten.
  const InterruptLock lock;
  const std::uint32_t value = read32(address);
  write32(address, set ? value | bit : value & ~bit);
}

bool is_gpio(int line) {
  return line >= 0 && line < kGpioLines;
}

bool is_clock(int clock) {
  return clock >= 0 && clock < std::ssize(clock_rates);
}

/// The smallest divisor that brings `cycles` within the counter's range; one that leaves no
/// remainder if there is such a one close by, so that a periodic timer does not drift.
std::uint64_t prescaler_for(std::uint64_t cycles) {
  const std::uint64_t least = (cycles + kTimerRange - 1) / kTimerRange;
  for (std::uint64_t divisor = least; divisor <= std::min(2 * least, kTimerRange); ++divisor) {
    if (cycles % divisor == 0) return divisor;
  }
  return least;
}

// Packs the numbers of the set bits at the front of `bits`, lowest first, and returns how many
// there are: mask 0x0025 gives 0, 2, 5 and a count of 3. Entries past the count are left as they
// were.
std::uint8_t list_bits(std::uint16_t mask, std::array<std::uint8_t, 16>& bits) {
  std::uint8_t count = 0;
  for (std::uint8_t bit = 0; bit < 16; ++bit) {
    if ((mask >> bit & 1) != 0) bits[count++] = bit;
  }
  return count;
}

}  // namespace

int tnetv1050_chip_variant() {
  return 7;
}

void tnetv1050_reset_ctrl(int line, ResetState state) {
  // The limit of 32 matters, because bit 32 would fall in the next word, which is `kChipReset`,
  // and reset the whole chip.
  if (line >= 0 && line < 32) write_bit(kResetRegister, line, state != IN_RESET);
}

void tnetv1050_sys_reset(int mode) {
  intLock();
  write32(host::ResetLines::kChipReset, mode == 0 ? 1 : 2);
  // Callers rely on this never returning. Spending simulated time keeps the model's clock moving
  // meanwhile.
  for (;;) host::spend(std::chrono::seconds(1));
}

void sysToMonitor() {
  tnetv1050_sys_reset(0);
}

void tnetv1050_clk_init(std::uint32_t audio, std::uint32_t reference, std::uint32_t alternate) {
  // As the boot loader leaves the multipliers: 165 and 125 MHz from a reference of 25.
  clock_rates = {reference / 5 * 33, reference * 5, alternate * 4, audio};
}

std::uint32_t tnetv1050_clk_get_freq(int clock) {
  return is_clock(clock) ? clock_rates[static_cast<std::size_t>(clock)] : 0;
}

void tnetv1050_clk_set_freq(int clock, std::uint32_t rate) {
  if (is_clock(clock)) clock_rates[static_cast<std::size_t>(clock)] = rate;
}

void tnetv1050_pin_group(PinGroup group, bool enabled) {
  write_bit(kPinGroupRegister, group, enabled);
}

void tnetv1050_gpio_init() {
  tnetv1050_reset_ctrl(RESET_GPIO, OUT_OF_RESET);
}

void tnetv1050_gpio_ctrl(int line, GpioDirection direction) {
  if (!is_gpio(line)) return;
  // The direction goes first. A line drives once it is enabled and not an input, so enabling it
  // earlier could drive it for a moment in its old direction.
  write_bit(kGpioDirection, line, direction == GpioDirection::input);
  write_bit(kGpioEnable, line, true);
}

void tnetv1050_gpio_out(int line, int level) {
  if (is_gpio(line)) write_bit(kGpioOutput, line, level != 0);
}

int tnetv1050_gpio_in(int line) {
  if (!is_gpio(line)) return ERROR;
  const std::uint32_t levels = read32(kGpioInput + static_cast<Address>(line / 32 * 4));
  return static_cast<int>(levels >> (line % 32) & 1U);
}

int timer16_set_params(const Timer16& timer, std::uint32_t bus_clock, Timer16Mode mode,
                       std::uint32_t microseconds) {
  using Registers = host::Timer16;
  // Widened to 64 bits before the multiplication: 125 MHz times 1000 microseconds is already
  // beyond 32 bits.
  const std::uint64_t cycles = std::uint64_t{bus_clock} * microseconds / 1'000'000;
  // Prescaler and counter each cover at most 65,536 steps, so their product is the longest period
  // that can be set.
  if (cycles == 0 || cycles > kTimerRange * kTimerRange) return ERROR;
  const std::uint64_t prescaler = prescaler_for(cycles);
  write32(timer.registers + Registers::kControl,
          mode == Timer16Mode::auto_reload ? Registers::kAutoReload : 0);
  write32(timer.registers + Registers::kPrescale, static_cast<std::uint32_t>(prescaler - 1));
  // Both registers hold one less than their count. At 125 MHz, 1000 microseconds are 125,000
  // cycles: the prescaler is 2, so 1 is written there and 62,499 here.
  write32(timer.registers + Registers::kLoad, static_cast<std::uint32_t>(cycles / prescaler - 1));
  return OK;
}

void timer16_start(const Timer16& timer) {
  const Address control = timer.registers + host::Timer16::kControl;
  write32(control, read32(control) | host::Timer16::kRun);
}

void timer16_stop(const Timer16& timer) {
  const Address control = timer.registers + host::Timer16::kControl;
  write32(control, read32(control) & ~host::Timer16::kRun);
}

KeypadHal keypad_hal_start(Address controller, std::uint32_t debounce_clock,
                           std::uint32_t bus_clock, std::uint16_t column_mask,
                           std::uint16_t row_mask) {
  using Registers = host::Keypad;
  KeypadHal hal{.input_register = controller + Registers::kInput,
                .drive_register = controller + Registers::kDrive,
                .column_mask = column_mask};
  hal.column_count = list_bits(column_mask, hal.column_bits);
  hal.row_count = list_bits(row_mask, hal.row_bits);
  // Dividing first keeps the product small, at the cost of any part of the clock below 1000 Hz.
  // The controller is switched on last, when its debounce time and drive register are set.
  write32(controller + Registers::kDebounce, bus_clock / 1000 * debounce_clock);
  write32(hal.drive_register, 0);
  write32(controller + Registers::kControl, 1);
  return hal;
}

}  // namespace port
