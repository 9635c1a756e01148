// Bringing the network up, by the network mode, and what starts once it is up.
#pragma once

namespace orv {

struct network_data;

/// Set by the first DHCP lease, by the PPPoE route task, and by a refused PPPoE login.
inline bool dhcp_success = false;
inline bool pppoe_success = false;
inline bool pppoe_auth_fail = false;

/// Waits up to a minute for a first result. Returns 0 when it has run before, and otherwise 1.
int app_start_network_config();

/// Whoever sees the network come up calls this, from a task. Only the first call starts tasks.
void app_completed_network_config();

/// The DHCP client's report of a lease. `first` is 1 for the first, which completes the start, and
/// 0 when the address has changed, which reboots the telephone.
void onDhcpcEvConfig(const network_data& lease, int first);

}  // namespace orv
