// The configuration of the three-port Ethernet switch. Tasks only; nothing here waits.
//
// Every call returns ERROR, and changes nothing, for an argument that is out of range.
#pragma once

#include <cstdint>
#include <optional>

#include "base/address.h"
#include "port/status.h"

namespace port {

enum class SwitchPort { lan, pc, host };

/// A set of ports.
using PortMask = unsigned;
inline constexpr PortMask kLanPortMask = 1;
inline constexpr PortMask kPcPortMask = 2;
inline constexpr PortMask kHostPortMask = 4;
inline constexpr PortMask kAllPortsMask = 7;

/// The modes that an external port's PHY offers; the link takes the best of them.
inline constexpr unsigned kPhy10Half = 0x20;
inline constexpr unsigned kPhy10Full = 0x40;
inline constexpr unsigned kPhy100Half = 0x80;
inline constexpr unsigned kPhy100Full = 0x100;
inline constexpr unsigned kPhyNegotiateAll = 0x1E1;
int eswPhyModeSet(SwitchPort port, unsigned modes);

enum class PortState { blocking = 1, learning, forwarding };

int eswPortEnable(SwitchPort port, bool enabled);
int eswPortStateSet(SwitchPort port, PortState state);
/// Drops a frame that arrives in a VLAN of which the port is no member.
int eswIngressCheck(SwitchPort port, bool enabled);
int eswDropUntagged(SwitchPort port, bool enabled);
/// The VLAN and the priority of frames that arrive untagged.
int eswPortVlanSet(SwitchPort port, int vlan_id, int priority);
/// Frames that arrive with `priority` travel on, and are tagged, with `mapped`.
int eswPriorityMap(SwitchPort port, int priority, int mapped);

/// Broadcasts, and frames for unknown stations, go to all members.
struct VlanEntry {
  PortMask members = 0;
  /// The members by which frames leave without a tag.
  PortMask untagged = 0;
  /// The members that get every multicast.
  PortMask forward_all = 0;
  /// The members that get the multicasts which have no entry.
  PortMask forward_unregistered = 0;
};

/// Replaces an entry of the same id. Frames of a VLAN that has no entry are dropped.
int eswVlanAdd(int vlan_id, const VlanEntry& entry);
int eswVlanDelete(int vlan_id);
std::optional<VlanEntry> eswVlanFind(int vlan_id);

int eswMulticastAdd(int vlan_id, base::MacAddress group, PortMask ports);
int eswMulticastDelete(int vlan_id, base::MacAddress group);

/// Frames to the reserved group addresses travel like any other multicast.
inline constexpr std::uint32_t kSwitchFloodReserved = 0x40000;
/// Each external port passes only so many broadcasts a second.
inline constexpr std::uint32_t kSwitchLimitBroadcasts = 0x2000000;
/// A group address is learned when it is a frame's source; otherwise that frame is dropped.
inline constexpr std::uint32_t kSwitchLearnMulticast = 0x4000000;
/// External ports learn no more stations, and drop the frames of those they do not know.
inline constexpr std::uint32_t kSwitchAuthenticate = 0x8000000;
/// Frames to the reserved group addresses go to the host port alone; otherwise they are dropped.
inline constexpr std::uint32_t kSwitchReservedToHost = 0x10000000;
int eswModeEnable(std::uint32_t bits);
int eswModeDisable(std::uint32_t bits);
/// 0 is no limit.
int eswPacketLimitSet(std::uint16_t broadcasts_per_second);

/// Prints the VLAN and address tables on the console.
int eswTableShow();

}  // namespace port
