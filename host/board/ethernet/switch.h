// The three-port VLAN switch: its settings, its tables, and how it forwards a frame.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>

#include "host/board/ethernet/frame.h"
#include "host/kernel/simulation.h"
#include "port/ethernet_switch.h"

namespace host {

inline constexpr std::array kSwitchPorts{port::SwitchPort::lan, port::SwitchPort::pc,
                                         port::SwitchPort::host};

constexpr port::PortMask mask_of(port::SwitchPort which) {
  return 1U << static_cast<unsigned>(which);
}

/// An address means something only within its VLAN.
struct VlanAddress {
  int vlan_id = 0;
  base::MacAddress address;

  // NOLINTNEXTLINE(modernize-use-nullptr): the check takes the defaulted body's 0 for a pointer.
  auto operator<=>(const VlanAddress&) const = default;
};

/// What a driver sets. `port/ethernet_switch.h` says what each setting does.
struct SwitchSettings {
  struct Port {
    bool enabled = true;
    port::PortState state = port::PortState::forwarding;
    bool ingress_check = false;
    bool drop_untagged = false;
    VlanTag default_tag{.priority = 0, .vlan_id = 1};
    std::array<int, 8> priority_map{0, 1, 2, 3, 4, 5, 6, 7};
  };

  Port& at(port::SwitchPort which) { return ports.at(static_cast<std::size_t>(which)); }

  std::array<Port, kSwitchPorts.size()> ports;
  std::map<int, port::VlanEntry> vlans{
      {1, {port::kAllPortsMask, port::kAllPortsMask, port::kAllPortsMask, port::kAllPortsMask}}};
  std::map<VlanAddress, port::PortMask> groups;
  /// Always on the host port, so that no flood or impostor can push it out of the table.
  base::MacAddress host_address;
  std::uint32_t modes = 0;
  unsigned broadcast_limit = 0;
};

class EthernetSwitch {
 public:
  static constexpr std::size_t kMaxStations = 1024;
  static constexpr Time kAgeingTime = std::chrono::minutes(5);

  struct Station {
    port::SwitchPort port;
    Time last_heard;
  };

  using Output = std::function<void(port::SwitchPort to, port::SwitchPort from, base::Bytes frame)>;

  explicit EthernetSwitch(Output output) : output_(std::move(output)) {}

  /// Forwards a frame that has arrived on a port.
  void receive(port::SwitchPort from, base::Bytes bytes);

  /// Sends the host's frame as it is, past all the tables.
  void send_directed(port::PortMask ports, base::Bytes frame);

  /// For a port whose link has gone down.
  void forget_stations(port::SwitchPort where);

  /// The address table, without the stations that have aged out.
  const std::map<VlanAddress, Station>& stations();

  SwitchSettings settings;

 private:
  struct BroadcastMeter {
    std::chrono::seconds second{};
    unsigned count = 0;
  };

  [[nodiscard]] bool mode(std::uint32_t bit) const { return (settings.modes & bit) != 0; }
  std::optional<VlanTag> classify(port::SwitchPort from, const EthernetFrame& frame);
  bool learn(port::SwitchPort from, const VlanAddress& source);
  bool over_broadcast_limit(port::SwitchPort from);
  [[nodiscard]] std::optional<port::SwitchPort> port_of(const VlanAddress& station) const;
  [[nodiscard]] port::PortMask ports_for(const VlanAddress& destination,
                                         const port::VlanEntry& vlan) const;
  void forward(port::SwitchPort from, EthernetFrame frame, VlanTag tag);

  Output output_;
  std::map<VlanAddress, Station> stations_;
  Time next_sweep_{};
  std::array<BroadcastMeter, kSwitchPorts.size()> meters_;
};

}  // namespace host
