// Dial addresses: numbers as digit codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/text.h"

namespace orv {

/// Codes 0 to 15 are the digits, a to d, star and hash. 127, 128 and 129 are '%', ',' and '!'.
struct tsg_dial_addr {
  static constexpr std::size_t kCapacity = 30;

  [[nodiscard]] std::span<const std::uint8_t> codes() const {
    return std::span(digits).first(count);
  }

  std::uint8_t count = 0;
  std::array<std::uint8_t, kCapacity> digits{};
};

inline constexpr std::uint8_t kNoDialDigit = 255;

/// Letters may have either case, and 'e' and 'f' stand for star and hash.
std::uint8_t tsg_ascii_to_dial_digit(char c);
/// NUL for a code that has no character.
char tsg_dial_digit_to_ascii(std::uint8_t code);

/// Passes over characters that are no digits, and stops when the address is full.
tsg_dial_addr tsg_ascii_to_dial_addr(std::string_view text);
/// Of the codes above 15, only the pause is written.
base::FixedText<tsg_dial_addr::kCapacity> tsg_dial_addr_to_ascii(const tsg_dial_addr& address);

/// These two keep one place free: a full source leaves `destination` empty, and codes that would
/// fill it are not appended. The second returns how many were.
void tsg_copy_dial_addr(tsg_dial_addr& destination, const tsg_dial_addr& source);
std::size_t tsg_dial_addr_append(tsg_dial_addr& destination, const tsg_dial_addr& source);

/// At most `maximum` codes, from position `start` on.
tsg_dial_addr tsg_dial_addr_extract(const tsg_dial_addr& address, std::size_t start,
                                    std::size_t maximum);

/// Compares as many codes as the shorter has, which is stored in `length`. Returns 0 when they
/// agree, and otherwise the difference of the first pair that does not.
int tsg_dial_addr_match(const tsg_dial_addr& a, const tsg_dial_addr& b, std::size_t& length);
int tsg_dial_addr_compare(const tsg_dial_addr& a, const tsg_dial_addr& b);

}  // namespace orv
