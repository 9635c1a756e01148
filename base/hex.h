// Bytes as pairs of hexadecimal digits.
#pragma once

#include <span>
#include <string_view>

#include "base/bytes.h"
#include "base/text.h"

namespace base {

/// Writes as many bytes as `digits` has room for, in lower case.
constexpr void to_hex(Bytes bytes, std::span<char> digits) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  for (std::size_t i = 0; i < std::min(bytes.size(), digits.size() / 2); ++i) {
    digits[2 * i] = kDigits[bytes[i] >> 4U];
    digits[2 * i + 1] = kDigits[bytes[i] & 0xFU];
  }
}

/// False unless the digits, of either case, fill `bytes` exactly.
inline bool from_hex(std::string_view digits, MutableBytes bytes) {
  if (digits.size() != 2 * bytes.size()) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = parse_number<std::uint8_t>(digits.substr(2 * i, 2), 16);
    if (!byte) return false;
    bytes[i] = *byte;
  }
  return true;
}

}  // namespace base
