// The TNETV1050's support package: resets, clocks, pins, GPIO and the 16-bit timers.
//
// Tasks and interrupts may make every call. None waits, but each is a few bus accesses.
#pragma once

#include <cstdint>

#include "port/bus.h"
#include "port/status.h"

namespace port {

inline constexpr Address kRamBase = 0x94000000;
inline constexpr std::uint32_t kRamSize = 16U << 20U;

/// The silicon's variant number.
int tnetv1050_chip_variant();

// Resets

/// Bit n lets the module on line n run.
inline constexpr Address kResetRegister = 0xA8611600;

enum ResetLine : int {
  RESET_SERIAL = 0,
  RESET_TIMER0 = 3,
  RESET_TIMER1 = 4,
  RESET_GPIO = 6,
  RESET_MAC0 = 17,
  RESET_DSP = 20,
  RESET_MAC1 = 21,
  RESET_LCD = 24,
  RESET_KEYPAD = 25,
};
enum ResetState : int { IN_RESET = 0, OUT_OF_RESET = 1 };

void tnetv1050_reset_ctrl(int line, ResetState state);

/// Resets the whole chip; mode 1 takes the memory interface with it.
[[noreturn]] void tnetv1050_sys_reset(int mode);

/// Gives the board back to the boot loader.
[[noreturn]] void sysToMonitor();

// Clocks

/// The three reference clocks, in Hz.
void tnetv1050_clk_init(std::uint32_t audio, std::uint32_t reference, std::uint32_t alternate);
/// Clocks run from 0 to 3. The rate is 0 for any other, and before the controller is initialised.
std::uint32_t tnetv1050_clk_get_freq(int clock);
void tnetv1050_clk_set_freq(int clock, std::uint32_t rate);

// Pins

/// What the I/O multiplexer can connect to the pins.
enum PinGroup : int {
  PINS_GPIO = 0,
  PINS_LCD = 1,
  PINS_KEYPAD = 2,
  PINS_ETHERNET = 3,
  PINS_KEYPAD_AS_GPIO = 5,
};

void tnetv1050_pin_group(PinGroup group, bool enabled);

// General-purpose lines, 0 to 63. In each pair of registers, the first holds lines 0 to 31.

inline constexpr Address kGpioInput = 0xA8610900;
inline constexpr Address kGpioOutput = 0xA8610908;
/// A set bit makes the line an input.
inline constexpr Address kGpioDirection = 0xA8610910;
inline constexpr Address kGpioEnable = 0xA8610918;

enum class GpioDirection { output, input };

/// Takes the GPIO module out of reset.
void tnetv1050_gpio_init();
/// Enables the line. An output starts at the level last written, which is high after power-on.
void tnetv1050_gpio_ctrl(int line, GpioDirection direction);
/// Any level but 0 is high.
void tnetv1050_gpio_out(int line, int level);
int tnetv1050_gpio_in(int line);

// The 16-bit timers

struct Timer16 {
  Address registers;
  ResetLine reset_line;
  int interrupt_line;
};
inline constexpr Timer16 kTimer0{0xA8610C00, RESET_TIMER0, 5};
inline constexpr Timer16 kTimer1{0xA8610D00, RESET_TIMER1, 6};

enum class Timer16Mode { one_shot, auto_reload };

/// Stops the timer and sets its period. Returns ERROR when that cannot be counted at this clock.
int timer16_set_params(const Timer16& timer, std::uint32_t bus_clock, Timer16Mode mode,
                       std::uint32_t microseconds);
void timer16_start(const Timer16& timer);
void timer16_stop(const Timer16& timer);

}  // namespace port
