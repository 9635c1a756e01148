// The telephone's own addresses on the WAN side. Any task may ask.
//
// While a PPPoE link is up in the mode PPPD, that link's addresses stand in for the interface's.
#pragma once

#include <optional>
#include <string_view>

#include "base/address.h"

namespace orv {

/// "cpmac0" in the NAT network type, "esw3" in the switch type.
const char* wan_interface_name();

/// Nothing when there is no such interface; 0.0.0.0 while it has no address.
std::optional<base::Ipv4Address> hwu_get_ip_address();
std::optional<base::Ipv4Address> hwu_get_netmask();

/// The gateway of the interface's saved boot line; 255.255.255.255 when it names none.
base::Ipv4Address hwu_get_gateway_ip_address();

/// The address that the WAN driver was given: HWA_0, or its default.
base::MacAddress hwu_get_mac_address();
/// Stores HWA_0, for the next start. Returns the result of `sys_setenv`.
int hwu_set_mac_address(std::string_view text);

/// The address of a dotted text; 255.255.255.255 when it is none.
inline base::Ipv4Address nwx_inet_addr(std::string_view text) {
  return base::Ipv4Address::parse(base::trim(text)).value_or(base::Ipv4Address::broadcast());
}

}  // namespace orv
