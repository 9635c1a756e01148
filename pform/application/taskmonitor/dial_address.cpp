// Conversions between digit codes and characters, and the operations on whole addresses.
#include "pform/application/taskmonitor/dial_address.h"

#include <algorithm>

namespace orv {
namespace {

constexpr std::string_view ascii_digits_table = "0123456789abcd*#";
constexpr std::string_view kSpecials = "%,!";
constexpr std::uint8_t kFirstSpecial = 127;
constexpr std::uint8_t kPause = 128;

void append(tsg_dial_addr& address, std::span<const std::uint8_t> codes) {
  for (const std::uint8_t code : codes) address.digits[address.count++] = code;
}

}  // namespace

std::uint8_t tsg_ascii_to_dial_digit(char c) {
  c = base::to_lower(c);
  if (c == 'e' || c == 'f') c = c == 'e' ? '*' : '#';
  if (const auto at = ascii_digits_table.find(c); at != std::string_view::npos) {
    return static_cast<std::uint8_t>(at);
  }
  const auto at = kSpecials.find(c);
  return at != std::string_view::npos ? static_cast<std::uint8_t>(kFirstSpecial + at)
                                      : kNoDialDigit;
}

char tsg_dial_digit_to_ascii(std::uint8_t code) {
  if (code < ascii_digits_table.size()) return ascii_digits_table[code];
  const auto special = static_cast<std::uint8_t>(code - kFirstSpecial);
  return special < kSpecials.size() ? kSpecials[special] : '\0';
}

tsg_dial_addr tsg_ascii_to_dial_addr(std::string_view text) {
  tsg_dial_addr address;
  for (const char c : text) {
    const std::uint8_t code = tsg_ascii_to_dial_digit(c);
    if (code != kNoDialDigit && address.count < tsg_dial_addr::kCapacity)
      append(address, {&code, 1});
  }
  return address;
}

base::FixedText<tsg_dial_addr::kCapacity> tsg_dial_addr_to_ascii(const tsg_dial_addr& address) {
  base::FixedText<tsg_dial_addr::kCapacity> text;
  for (const std::uint8_t code : address.codes()) {
    if (code < ascii_digits_table.size() || code == kPause) {
      text.push_back(tsg_dial_digit_to_ascii(code));
    }
  }
  return text;
}

void tsg_copy_dial_addr(tsg_dial_addr& destination, const tsg_dial_addr& source) {
  destination = source.count < tsg_dial_addr::kCapacity ? source : tsg_dial_addr{};
}

std::size_t tsg_dial_addr_append(tsg_dial_addr& destination, const tsg_dial_addr& source) {
  const auto codes = source.codes();
  if (destination.count + codes.size() >= tsg_dial_addr::kCapacity) return 0;
  append(destination, codes);
  return codes.size();
}

tsg_dial_addr tsg_dial_addr_extract(const tsg_dial_addr& address, std::size_t start,
                                    std::size_t maximum) {
  const auto rest = address.codes().subspan(std::min<std::size_t>(start, address.count));
  tsg_dial_addr part;
  append(part, rest.first(std::min(maximum, rest.size())));
  return part;
}

int tsg_dial_addr_match(const tsg_dial_addr& a, const tsg_dial_addr& b, std::size_t& length) {
  length = std::min(a.count, b.count);
  for (std::size_t index = 0; index < length; ++index) {
    if (const int difference = a.digits[index] - b.digits[index]) return difference;
  }
  return 0;
}

int tsg_dial_addr_compare(const tsg_dial_addr& a, const tsg_dial_addr& b) {
  std::size_t length = 0;
  return tsg_dial_addr_match(a, b, length);
}

}  // namespace orv
