// Reading switches and addresses.
#include "pform/application/core/commands/values.h"

#include "base/address.h"
#include "port/shell.h"

namespace orv {

int util_on_off_parse_value(std::string_view text) {
  if (text == "1" || base::equal_ignoring_case(text, "ON")) return 1;
  return text == "0" || base::equal_ignoring_case(text, "OFF") ? 0 : -1;
}

int check_ip_valid(std::string_view text) {
  return base::Ipv4Address::parse(text) ? 1 : 0;
}

SHELL_ROUTINE(util_on_off_parse_value);
SHELL_ROUTINE(check_ip_valid);

}  // namespace orv
