// Checks of IPv4 addresses that a person has typed.
#include "pform/application/dsp/channel/address_text.h"

#include "pform/bsp/own_address.h"
#include "port/shell.h"

namespace orv {

int IPisValid(std::string_view text) {
  const auto address = base::Ipv4Address::parse(text);
  return address && address->octet(3) != 0 ? 1 : 0;
}

int check_ip_format(std::string_view text) {
  base::FixedText<31> dotted;
  for (const char c : text) {
    if (!dotted.push_back(c == '*' ? '.' : c)) return 0;
  }
  return IPisValid(dotted);
}

base::FixedText<15> app_get_ip_addr() {
  return hwu_get_ip_address().value_or(base::Ipv4Address()).text();
}

SHELL_ROUTINE(IPisValid);
SHELL_ROUTINE(check_ip_format);
SHELL_ROUTINE(app_get_ip_addr);

}  // namespace orv
