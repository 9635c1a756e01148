// The driver of the switch: its host port, and its configuration.
#include "host/net/drivers/end_device.h"
#include "host/net/net_task.h"
#include "port/console.h"
#include "port/ethernet_switch.h"

namespace port {

using host::Controller;
using host::ethernet;
using host::net::fail;

namespace {

using PortSettings = host::SwitchSettings::Port;

constexpr std::size_t kMaxGroups = 256;
constexpr unsigned kAllPhyModes = kPhy10Half | kPhy10Full | kPhy100Half | kPhy100Full;
constexpr std::array kPortNames{"LAN", "PC", "host"};

host::SwitchSettings& settings() {
  return ethernet().the_switch().settings;
}

constexpr bool is_vlan_id(int id) {
  return id >= 1 && id <= 4094;
}

constexpr bool is_priority(int priority) {
  return priority >= 0 && priority <= 7;
}

constexpr bool is_port(SwitchPort port) {
  return port >= SwitchPort::lan && port <= SwitchPort::host;
}

template <class T>
int set(SwitchPort port, T PortSettings::*setting, T value) {
  if (!is_port(port)) return fail(Errno::invalid);
  settings().at(port).*setting = value;
  return OK;
}

const char* name_of(SwitchPort port) {
  return kPortNames.at(static_cast<std::size_t>(port));
}

}  // namespace

EndDevice* eswLoad(base::MacAddress address, const EndHooks& hooks) {
  EndDevice* const device = EndDevice::load(Controller::switch_host_port, address, hooks);
  if (device != nullptr) settings() = {.host_address = address};
  return device;
}

int eswSendDirected(EndDevice* device, base::Bytes frame, unsigned port_mask) {
  if (!EndDevice::is_loaded(device) || device->controller() != Controller::switch_host_port) {
    return fail(Errno::invalid_id);
  }
  if (!device->can_send(frame)) return fail(Errno::invalid);
  ethernet().the_switch().send_directed(port_mask, frame);
  return OK;
}

int eswPhyModeSet(SwitchPort port, unsigned modes) {
  if (!is_port(port) || port == SwitchPort::host || (modes & kAllPhyModes) == 0) {
    return fail(Errno::invalid);
  }
  ethernet().offer_modes(port == SwitchPort::lan ? host::Jack::lan : host::Jack::pc, modes);
  return OK;
}

int eswPortEnable(SwitchPort port, bool enabled) {
  return set(port, &PortSettings::enabled, enabled);
}

int eswPortStateSet(SwitchPort port, PortState state) {
  if (state < PortState::blocking || state > PortState::forwarding) return fail(Errno::invalid);
  return set(port, &PortSettings::state, state);
}

int eswIngressCheck(SwitchPort port, bool enabled) {
  return set(port, &PortSettings::ingress_check, enabled);
}

int eswDropUntagged(SwitchPort port, bool enabled) {
  return set(port, &PortSettings::drop_untagged, enabled);
}

int eswPortVlanSet(SwitchPort port, int vlan_id, int priority) {
  if (!is_vlan_id(vlan_id) || !is_priority(priority)) return fail(Errno::invalid);
  return set(port, &PortSettings::default_tag, {priority, vlan_id});
}

int eswPriorityMap(SwitchPort port, int priority, int mapped) {
  if (!is_port(port) || !is_priority(priority) || !is_priority(mapped)) return fail(Errno::invalid);
  settings().at(port).priority_map.at(static_cast<std::size_t>(priority)) = mapped;
  return OK;
}

int eswVlanAdd(int vlan_id, const VlanEntry& entry) {
  const PortMask named =
      entry.members | entry.untagged | entry.forward_all | entry.forward_unregistered;
  if (!is_vlan_id(vlan_id) || named > kAllPortsMask) return fail(Errno::invalid);
  settings().vlans[vlan_id] = entry;
  return OK;
}

int eswVlanDelete(int vlan_id) {
  return settings().vlans.erase(vlan_id) != 0 ? OK : fail(Errno::invalid);
}

std::optional<VlanEntry> eswVlanFind(int vlan_id) {
  const auto found = settings().vlans.find(vlan_id);
  if (found == settings().vlans.end()) return std::nullopt;
  return found->second;
}

int eswMulticastAdd(int vlan_id, base::MacAddress group, PortMask ports) {
  if (!is_vlan_id(vlan_id) || !group.is_group() || ports > kAllPortsMask) {
    return fail(Errno::invalid);
  }
  auto& groups = settings().groups;
  if (groups.size() == kMaxGroups && !groups.contains({vlan_id, group})) {
    return fail(Errno::no_resources);
  }
  groups[{vlan_id, group}] = ports;
  return OK;
}

int eswMulticastDelete(int vlan_id, base::MacAddress group) {
  return settings().groups.erase({vlan_id, group}) != 0 ? OK : fail(Errno::invalid);
}

int eswModeEnable(std::uint32_t bits) {
  settings().modes |= bits;
  return OK;
}

int eswModeDisable(std::uint32_t bits) {
  settings().modes &= ~bits;
  return OK;
}

int eswPacketLimitSet(std::uint16_t broadcasts_per_second) {
  settings().broadcast_limit = broadcasts_per_second;
  return OK;
}

int eswTableShow() {
  const host::net::StackLock lock;
  for (const SwitchPort port : host::kSwitchPorts) {
    const PortSettings& shown = settings().at(port);
    printf("port %s: VLAN %d, priority %d\n", name_of(port), shown.default_tag.vlan_id,
           shown.priority_map.at(static_cast<std::size_t>(shown.default_tag.priority)));
  }
  for (const auto& [id, vlan] : settings().vlans) {
    printf("VLAN %d: members %u, untagged %u, all groups %u, unregistered groups %u\n", id,
           vlan.members, vlan.untagged, vlan.forward_all, vlan.forward_unregistered);
  }
  for (const auto& [group, ports] : settings().groups) {
    printf("%s in VLAN %d: ports %u\n", group.address.text().c_str(), group.vlan_id, ports);
  }
  for (const auto& [station, seen] : ethernet().the_switch().stations()) {
    printf("%s in VLAN %d: port %s\n", station.address.text().c_str(), station.vlan_id,
           name_of(seen.port));
  }
  return OK;
}

}  // namespace port
