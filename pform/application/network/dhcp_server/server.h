// The DHCP server of the PC port, in the NAT network type. Tasks only.
#pragma once

namespace orv {

/// Starts the tasks "DHST" and "DHSC", with the server suspended. Returns 1, or 0 on failure.
int gw_dhcpsInit();
/// Forgets all leases and begins to answer. Returns 1.
int gw_dhcpsActivate();

}  // namespace orv
