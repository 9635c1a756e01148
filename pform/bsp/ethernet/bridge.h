// The wrappers through which the firmware configures the Ethernet switch. Tasks only.
//
// Each returns 0, or -1 when the switch driver is not loaded or an argument is out of range.
#pragma once

#include "port/ethernet_switch.h"

namespace orv {

/// The wrappers number the ports from 1.
inline constexpr int kLanPort = 1;
inline constexpr int kPcPort = 2;
inline constexpr int kHostPort = 3;

inline constexpr int kMinVlanId = 1;
inline constexpr int kMaxVlanId = 4094;
inline constexpr int kDefaultVlan = 1;
inline constexpr int kMaxPriority = 7;

constexpr bool is_vlan_id(int id) {
  return id >= kMinVlanId && id <= kMaxVlanId;
}

/// The wrappers' switches are the wrong way round: 0 turns a thing on.
inline constexpr int kBridgeOn = 0;
inline constexpr int kBridgeOff = 1;

enum class BridgeSetting {
  phy_mode,
  port_enable,
  ingress_check,
  drop_untagged,
  port_vlan,
  port_state,
  all_modes,
};
int bridgeConfig(BridgeSetting setting, int port_number, int value);

enum class BridgeEdit { add = 1, remove };
/// The untagged ports must be members.
int bridgeVlanConfig(BridgeEdit edit, int vlan_id, port::PortMask members, port::PortMask untagged);

/// Says which members of an existing VLAN get its multicasts.
int BridgeVlanFwdAllConfig(int vlan_id, port::PortMask all, port::PortMask unregistered);

int bridgePriorityMap(int port_number, int priority, int queue);

/// Puts the telephone alone into a VLAN, tagged on the LAN port, and takes it out again.
int vlanAdd(int vlan_id, int priority);
int vlanDel(int vlan_id);

/// `kBridgeOn` lets 802.1X frames, and others to the reserved group addresses, reach the driver.
int bridgeRsvdMcastFwding(int value);

}  // namespace orv
