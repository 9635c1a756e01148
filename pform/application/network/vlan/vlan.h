// The VLAN set-ups of the Ethernet switch. For the switch network type; tasks only.
#pragma once

namespace orv {

/// Puts all three ports into VLAN 1, untagged, and adds the developer command "vlan".
void hwu_vlan_init();

// A trunk set-up goes on past a step that fails, and returns the result of its last: 0 or -1.

/// The telephone's traffic is tagged on the LAN port.
int trunk_lan2virt(int vlan_id, int priority);
/// The PC's traffic is tagged on the LAN port.
int trunk_lan2pc(int vlan_id, int priority);
/// Both are, each in a VLAN of its own.
int trunk_lan2virt_n_lan2pc(int phone_vlan, int pc_vlan, int phone_priority, int pc_priority);

}  // namespace orv
