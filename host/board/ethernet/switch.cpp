// The three-port VLAN switch: its settings, its tables, and how it forwards a frame.
#include "host/board/ethernet/switch.h"

namespace host {

using port::PortState;
using port::SwitchPort;

namespace {

// Takes a frame from one port through classification, learning and the broadcast limit, and then
// sends it out of each port that the tables allow. The settings are read afresh for every frame,
// so a driver's change holds from the next one on. Learned stations sit in a table of their own,
// by VLAN and address, and age out unless they are heard again. Each step may drop the frame, and
// their order decides what a dropped frame still leaves behind.
constexpr Time kSweepInterval = std::chrono::seconds(1);

bool has_aged(const EthernetSwitch::Station& station) {
  return now() - station.last_heard > EthernetSwitch::kAgeingTime;
}

}  // namespace

void EthernetSwitch::receive(SwitchPort from, base::Bytes bytes) {
  const auto frame = EthernetFrame::parse(bytes);
  const SwitchSettings::Port& ingress = settings.at(from);
  if (!frame || !ingress.enabled) return;

  // These belong to the link and to no VLAN, and even a blocked port must hear them.
  if (frame->is_reserved() && !mode(port::kSwitchFloodReserved)) {
    if (mode(port::kSwitchReservedToHost) && from != SwitchPort::host) {
      output_(SwitchPort::host, from, bytes);
    }
    return;
  }

  const auto tag = classify(from, *frame);
  if (!tag || ingress.state == PortState::blocking) return;
  // Learning comes before the test for forwarding, so a port that is neither blocking nor
  // forwarding fills the table yet passes nothing. A broadcast over the limit has likewise been
  // learned from already.
  if (!learn(from, {tag->vlan_id, frame->source}) || ingress.state != PortState::forwarding) return;
  if (frame->destination == base::MacAddress::broadcast() && over_broadcast_limit(from)) return;
  forward(from, *frame, *tag);
}

void EthernetSwitch::send_directed(port::PortMask ports, base::Bytes frame) {
  for (const SwitchPort to : {SwitchPort::lan, SwitchPort::pc}) {
    // Looks at `enabled` but not at the port's state, so the host can send through a blocked port.
    // The host's own bit in the mask has no effect.
    if ((ports & mask_of(to)) != 0 && settings.at(to).enabled) output_(to, SwitchPort::host, frame);
  }
}

void EthernetSwitch::forget_stations(SwitchPort where) {
  std::erase_if(stations_, [&](const auto& entry) { return entry.second.port == where; });
}

const std::map<VlanAddress, EthernetSwitch::Station>& EthernetSwitch::stations() {
  // At most one sweep a second, so the map may hold entries that aged out since the last one.
  // `port_of` therefore checks the age itself.
  if (now() >= next_sweep_) {
    std::erase_if(stations_, [](const auto& entry) { return has_aged(entry.second); });
    next_sweep_ = now() + kSweepInterval;
  }
  return stations_;
}

/// The VLAN and priority in which a frame travels, or nothing when the port's rules drop it.
std::optional<VlanTag> EthernetSwitch::classify(SwitchPort from, const EthernetFrame& frame) {
  const SwitchSettings::Port& ingress = settings.at(from);
  const bool names_vlan = frame.tag && frame.tag->vlan_id != 0;
  if (!names_vlan && ingress.drop_untagged) return std::nullopt;

  // With a default tag of VLAN 1 and priority 0, an untagged frame travels as exactly that, while
  // one tagged with VLAN 0 and priority 5 keeps the 5 and gets VLAN 1. The port's map then
  // translates either priority.
  VlanTag tag = frame.tag.value_or(ingress.default_tag);
  if (!names_vlan) tag.vlan_id = ingress.default_tag.vlan_id;
  tag.priority = ingress.priority_map.at(static_cast<std::size_t>(tag.priority));

  const auto vlan = settings.vlans.find(tag.vlan_id);
  if (vlan == settings.vlans.end()) return std::nullopt;
  if (ingress.ingress_check && (vlan->second.members & mask_of(from)) == 0) return std::nullopt;
  return tag;
}

/// Returns false for a source whose frames may not pass.
bool EthernetSwitch::learn(SwitchPort from, const VlanAddress& source) {
  if (from == SwitchPort::host) return true;
  if (source.address.is_group() && !mode(port::kSwitchLearnMulticast)) return false;
  // With authentication on, a source passes only if the table already has it on this port, so an
  // unknown station cannot enter itself. The host's address arriving at a jack fails too, as
  // `port_of` places it on the host port.
  if (mode(port::kSwitchAuthenticate) && port_of(source) != from) return false;
  // A station that finds the table full is still reached, by flooding.
  if (stations().size() < kMaxStations || stations_.contains(source)) {
    stations_[source] = {from, now()};
  }
  return true;
}

bool EthernetSwitch::over_broadcast_limit(SwitchPort from) {
  if (!mode(port::kSwitchLimitBroadcasts) || settings.broadcast_limit == 0 ||
      from == SwitchPort::host) {
    return false;
  }
  BroadcastMeter& meter = meters_.at(static_cast<std::size_t>(from));
  const auto second = std::chrono::floor<std::chrono::seconds>(now());
  if (meter.second != second) meter = {second, 0};
  // With a limit of 3, the fourth broadcast within a clock second is the first to be dropped. The
  // count starts again at the next whole second.
  return ++meter.count > settings.broadcast_limit;
}

std::optional<SwitchPort> EthernetSwitch::port_of(const VlanAddress& station) const {
  if (station.address == settings.host_address) return SwitchPort::host;
  const auto found = stations_.find(station);
  if (found == stations_.end() || has_aged(found->second)) return std::nullopt;
  return found->second.port;
}

// Gives the wanted ports only; `forward` removes non-members and the port of arrival. An unknown
// single address is flooded. For a group address, a registered entry comes before a learned one,
// and `forward_unregistered` serves when there is neither.
port::PortMask EthernetSwitch::ports_for(const VlanAddress& destination,
                                         const port::VlanEntry& vlan) const {
  if (destination.address == base::MacAddress::broadcast()) return port::kAllPortsMask;
  const auto learned = port_of(destination);
  if (!destination.address.is_group()) return learned ? mask_of(*learned) : port::kAllPortsMask;

  if (const auto group = settings.groups.find(destination); group != settings.groups.end()) {
    return vlan.forward_all | group->second;
  }
  return vlan.forward_all | (learned ? mask_of(*learned) : vlan.forward_unregistered);
}

void EthernetSwitch::forward(SwitchPort from, EthernetFrame frame, VlanTag tag) {
  // A copy, so the loop works with one set of masks even if an output call leads to a change of
  // the VLAN table. `at` cannot fail, since `classify` has found this VLAN.
  const port::VlanEntry vlan = settings.vlans.at(tag.vlan_id);
  const port::PortMask ports =
      ports_for({tag.vlan_id, frame.destination}, vlan) & vlan.members & ~mask_of(from);
  for (const SwitchPort to : kSwitchPorts) {
    const SwitchSettings::Port& egress = settings.at(to);
    if ((ports & mask_of(to)) == 0 || !egress.enabled || egress.state != PortState::forwarding) {
      continue;
    }
    // Set again for every port, or the reset for an untagged port would carry over to the next
    // one.
    frame.tag = tag;
    if ((vlan.untagged & mask_of(to)) != 0) frame.tag.reset();
    output_(to, from, frame.bytes());
  }
}

}  // namespace host
