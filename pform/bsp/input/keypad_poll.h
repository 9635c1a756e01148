// Finds and debounces one key at a time.
#pragma once

#include <cstdint>
#include <optional>

#include "port/keypad.h"

namespace orv {

struct KeyChange {
  std::uint8_t row;
  std::uint8_t column;
  bool down;
};

/// Call it every 10 ms. A press is reported 30 ms after it was first seen, and its release when
/// three polls have missed the key. Other keys are ignored in between.
std::optional<KeyChange> vlm_kpad_poll(const port::KeypadHal& hal);

}  // namespace orv
