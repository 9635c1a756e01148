// The wrappers through which the firmware configures the Ethernet switch.
#include "pform/bsp/ethernet/bridge.h"

#include <array>

#include "pform/bsp/ethernet/drivers.h"
#include "pform/bsp/mac_address.h"
#include "port/shell.h"

namespace orv {
namespace {

using port::ERROR;
using port::OK;
using port::SwitchPort;

/// For the values 1 to 5 of `BridgeSetting::phy_mode`.
constexpr std::array kPhyModes{port::kPhyNegotiateAll, port::kPhy100Half, port::kPhy100Full,
                               port::kPhy10Half, port::kPhy10Full};

constexpr std::uint32_t kAllModeBits = 0xFE000000;

bool switch_is_loaded() {
  return port::endFindByName("esw", kSwitchUnit) != nullptr;
}

/// The switch layer checks ids, priorities, states and masks itself.
std::optional<SwitchPort> switch_port(int port_number) {
  if (port_number < kLanPort || port_number > kHostPort) return std::nullopt;
  return static_cast<SwitchPort>(port_number - kLanPort);
}

int set_phy_mode(SwitchPort which, int mode) {
  if (which == SwitchPort::host) return ERROR;
  if (mode < 1 || mode > std::ssize(kPhyModes)) return OK;
  return port::eswPhyModeSet(which, kPhyModes[static_cast<std::size_t>(mode - 1)]);
}

int set_switch(int (*operation)(SwitchPort, bool), SwitchPort which, int value) {
  return value == kBridgeOn || value == kBridgeOff ? operation(which, value == kBridgeOn) : ERROR;
}

int set_all_modes(int value) {
  if (value == kBridgeOn) return port::eswModeEnable(kAllModeBits);
  return value == kBridgeOff ? port::eswModeDisable(0) : ERROR;
}

int set_mode(std::uint32_t bit, int value) {
  if (!switch_is_loaded()) return ERROR;
  return value == kBridgeOn ? port::eswModeEnable(bit) : port::eswModeDisable(bit);
}

bool set_port_vlan(SwitchPort which, int vlan_id, int priority = 0) {
  return port::eswPortVlanSet(which, vlan_id, priority) == OK;
}

bool add_vlan(int vlan_id, port::PortMask members, port::PortMask untagged) {
  return port::eswVlanAdd(vlan_id, {.members = members, .untagged = untagged}) == OK;
}

int bridgeMcastConfig(BridgeEdit edit, int vlan_id, std::string_view address,
                      port::PortMask ports) {
  const auto group = sysEnetAddrCvt(address);
  if (!switch_is_loaded() || !group) return ERROR;
  if (edit == BridgeEdit::add) return port::eswMulticastAdd(vlan_id, *group, ports);
  return edit == BridgeEdit::remove ? port::eswMulticastDelete(vlan_id, *group) : ERROR;
}

int bridgeBcastCtrl(int value, std::uint32_t limit) {
  if (set_mode(port::kSwitchLimitBroadcasts, value) != OK) return ERROR;
  return value == kBridgeOn ? port::eswPacketLimitSet(static_cast<std::uint16_t>(limit)) : OK;
}

int bridgeMcastAddrLearn(int value) {
  return set_mode(port::kSwitchLearnMulticast, value);
}

int bridgeMacAuth(int value) {
  return set_mode(port::kSwitchAuthenticate, value);
}

int bridgeMcastFwding(int value) {
  if (value == kBridgeOn && bridgeRsvdMcastFwding(kBridgeOff) != OK) return ERROR;
  return set_mode(port::kSwitchFloodReserved, value);
}

int eswitchCamDump() {
  return switch_is_loaded() ? port::eswTableShow() : ERROR;
}

}  // namespace

int bridgeConfig(BridgeSetting setting, int port_number, int value) {
  if (!switch_is_loaded()) return ERROR;
  if (setting == BridgeSetting::all_modes) return set_all_modes(value);
  const auto which = switch_port(port_number);
  if (!which) return ERROR;
  switch (setting) {
    case BridgeSetting::phy_mode:
      return set_phy_mode(*which, value);
    case BridgeSetting::port_enable:
      return set_switch(port::eswPortEnable, *which, value);
    case BridgeSetting::ingress_check:
      return set_switch(port::eswIngressCheck, *which, value);
    case BridgeSetting::drop_untagged:
      return set_switch(port::eswDropUntagged, *which, value);
    case BridgeSetting::port_vlan:
      return set_port_vlan(*which, value) ? OK : ERROR;
    case BridgeSetting::port_state:
      return port::eswPortStateSet(*which, static_cast<port::PortState>(value));
    default:
      return ERROR;
  }
}

int bridgeVlanConfig(BridgeEdit edit, int vlan_id, port::PortMask members,
                     port::PortMask untagged) {
  if (!switch_is_loaded()) return ERROR;
  if (edit == BridgeEdit::remove) return port::eswVlanDelete(vlan_id);
  if (edit != BridgeEdit::add || (untagged & ~members) != 0) return ERROR;
  return add_vlan(vlan_id, members, untagged) ? OK : ERROR;
}

int BridgeVlanFwdAllConfig(int vlan_id, port::PortMask all, port::PortMask unregistered) {
  const auto entry = port::eswVlanFind(vlan_id);
  if (!switch_is_loaded() || !entry) return ERROR;
  return port::eswVlanAdd(vlan_id, {entry->members, entry->untagged, all, unregistered});
}

int bridgePriorityMap(int port_number, int priority, int queue) {
  const auto which = switch_port(port_number);
  return switch_is_loaded() && which ? port::eswPriorityMap(*which, priority, queue) : ERROR;
}

int vlanAdd(int vlan_id, int priority) {
  constexpr port::PortMask kExternalPorts = port::kLanPortMask | port::kPcPortMask;
  const bool done =
      switch_is_loaded() && set_port_vlan(SwitchPort::host, vlan_id, priority) &&
      set_port_vlan(SwitchPort::lan, kDefaultVlan) && set_port_vlan(SwitchPort::pc, kDefaultVlan) &&
      add_vlan(vlan_id, port::kLanPortMask | port::kHostPortMask, port::kHostPortMask) &&
      add_vlan(kDefaultVlan, kExternalPorts, kExternalPorts);
  return done ? OK : ERROR;
}

int vlanDel(int vlan_id) {
  const bool done =
      switch_is_loaded() && is_vlan_id(vlan_id) && set_port_vlan(SwitchPort::lan, kDefaultVlan) &&
      set_port_vlan(SwitchPort::pc, kDefaultVlan) &&
      set_port_vlan(SwitchPort::host, kDefaultVlan) && port::eswVlanDelete(vlan_id) == OK &&
      add_vlan(kDefaultVlan, port::kAllPortsMask, port::kAllPortsMask);
  return done ? OK : ERROR;
}

int bridgeRsvdMcastFwding(int value) {
  return set_mode(port::kSwitchReservedToHost, value);
}

SHELL_ROUTINE(bridgeConfig);
SHELL_ROUTINE(bridgeVlanConfig);
SHELL_ROUTINE(BridgeVlanFwdAllConfig);
SHELL_ROUTINE(bridgePriorityMap);
SHELL_ROUTINE_AS(vlanAdd, [](int id, int, int, int priority) { return vlanAdd(id, priority); });
SHELL_ROUTINE(vlanDel);
SHELL_ROUTINE(bridgeMcastConfig);
SHELL_ROUTINE(bridgeBcastCtrl);
SHELL_ROUTINE(bridgeMcastAddrLearn);
SHELL_ROUTINE(bridgeMacAuth);
SHELL_ROUTINE(bridgeRsvdMcastFwding);
SHELL_ROUTINE(bridgeMcastFwding);
SHELL_ROUTINE(eswitchCamDump);

}  // namespace orv
