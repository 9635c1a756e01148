// Reading switches and addresses.
#include "pform/application/core/commands/values.h"

#include <algorithm>
#include <array>

#include "base/address.h"
#include "base/text.h"
#include "port/shell.h"

namespace orv {

void str_upr(std::span<char> text) {
  std::ranges::transform(text, text.begin(), base::to_upper);
}

int util_on_off_parse_value(std::string_view text) {
  if (text == "0") return 0;
  if (text == "1") return 1;
  // The words of a command line are read-only, so a copy is upper-cased.
  constexpr std::size_t kLongestWord = 3;  // "OFF"
  if (text.size() > kLongestWord) return -1;
  std::array<char, kLongestWord> word{};
  const std::span upper(word.data(), text.size());
  std::ranges::copy(text, upper.begin());
  str_upr(upper);
  const std::string_view value(upper.data(), upper.size());
  if (value == "ON") return 1;
  return value == "OFF" ? 0 : -1;
}

// Four numbers, each up to 255: an address that the rest of the telephone could not read is
// refused here, rather than stored.
int check_ip_valid(std::string_view text) {
  return base::Ipv4Address::parse(text) ? 1 : 0;
}

SHELL_ROUTINE(util_on_off_parse_value);
SHELL_ROUTINE(check_ip_valid);

}  // namespace orv
