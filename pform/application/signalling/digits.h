// Digits packed two to a byte, the first in the high nibble.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "base/text.h"

namespace orv {

constexpr std::optional<std::uint8_t> digit_to_nibble(char digit) {
  if (digit == '*') return 0xA;
  if (digit == '#') return 0xB;
  if (digit == 'p') return 0xD;
  if (digit < '0' || digit > '=') return std::nullopt;
  return static_cast<std::uint8_t>(digit - '0');
}

/// Fills `out`. Packing ends at a pair that does not begin with a digit; every nibble that has no
/// digit is 0xF.
constexpr void str_2_nib(std::string_view text, base::MutableBytes out) {
  std::ranges::fill(out, 0xFF);
  const auto next = [&text]() -> std::optional<std::uint8_t> {
    if (text.empty()) return std::nullopt;
    const char digit = text.front();
    text.remove_prefix(1);
    return digit_to_nibble(digit);
  };
  for (std::uint8_t& byte : out) {
    const std::optional<std::uint8_t> high = next();
    if (!high) return;
    byte = static_cast<std::uint8_t>(*high << 4U | next().value_or(0xF));
  }
}

constexpr char nibble_to_char(unsigned nibble) {
  return "0123456789ABCDEF"[nibble & 0xFU];
}

/// Up to eight bytes, as hexadecimal digits.
constexpr base::FixedText<16> nibble_to_string(base::Bytes data) {
  base::FixedText<16> text;
  for (const std::uint8_t byte : data) {
    text.push_back(nibble_to_char(byte >> 4U));
    text.push_back(nibble_to_char(byte));
  }
  return text;
}

}  // namespace orv
