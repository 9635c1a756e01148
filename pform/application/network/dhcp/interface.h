// Putting a lease on the WAN interface, and taking it off.
#pragma once

#include "pform/application/network/dhcp/lease.h"

namespace orv::dhcp {

/// Sets the address, the mask and the default route, and stores them in the interface's boot line
/// and in the settings; in plug-and-play mode it stores the call server too.
void change_current_ip(const network_data& lease);

/// Leaves the interface with no address and no routes.
void reset_current_ip();

/// Adds a default route through the first router that the stack accepts. Returns 0 or -1.
int DHCP_set_Ethernet_route(const Terms& terms);
void DHCP_reset_Ethernet_route(const Terms& terms);

}  // namespace orv::dhcp
