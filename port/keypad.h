// The keypad controller's hardware layer.
#pragma once

#include <array>
#include <cstdint>

#include "port/bus.h"

namespace port {

/// A key that is down pulls its column's input bit to 0, except while its row is driven.
struct KeypadHal {
  Address input_register = 0;
  Address drive_register = 0;
  std::uint32_t column_mask = 0;
  /// The bit numbers of the lines, lowest first.
  std::array<std::uint8_t, 16> column_bits{};
  std::array<std::uint8_t, 16> row_bits{};
  std::uint8_t column_count = 0;
  std::uint8_t row_count = 0;
};

/// Sets the controller up for the lines in the two masks, and starts it with no row driven.
KeypadHal keypad_hal_start(Address controller, std::uint32_t debounce_clock,
                           std::uint32_t bus_clock, std::uint16_t column_mask,
                           std::uint16_t row_mask);

}  // namespace port
