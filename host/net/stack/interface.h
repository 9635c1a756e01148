// The IP stack's interfaces.
#pragma once

#include <lwip/netif.h>

#include <functional>
#include <list>
#include <string>

#include "host/net/lwip_types.h"
#include "port/ethernet.h"

namespace host::net {

struct Interface {
  /// The interface that lwIP knows as `known`.
  static Interface& of(const netif& known) { return *static_cast<Interface*>(known.state); }

  [[nodiscard]] base::Ipv4Address address() const { return from_lwip(lwip.ip_addr); }
  [[nodiscard]] base::Ipv4Address mask() const { return from_lwip(lwip.netmask); }

  [[nodiscard]] bool is_point_to_point() const { return send_to_peer != nullptr; }

  /// Whether the station is on this interface's subnet, or at the other end of its link.
  [[nodiscard]] bool reaches(base::Ipv4Address station) const {
    if (!peer.is_any() && station == peer) return true;
    return !address().is_any() && station.same_subnet(address(), mask());
  }

  /// Whether the address is that of all stations, anywhere or on this subnet.
  [[nodiscard]] bool is_broadcast(base::Ipv4Address destination) const {
    return destination == base::Ipv4Address::broadcast() ||
           (!is_point_to_point() && reaches(destination) && destination != address() &&
            (destination.value | mask().value) == base::Ipv4Address::broadcast().value);
  }

  std::string name;
  /// Null on a point-to-point link.
  port::EndDevice* device = nullptr;
  bool has_ipv6 = false;
  netif lwip{};

  // A point-to-point link only
  base::Ipv4Address peer{};
  /// Takes an IPv4 packet of at most `lwip.mtu` bytes.
  std::function<void(base::Bytes packet)> send_to_peer{};
};

/// In the order they were attached.
std::list<Interface>& interfaces();

/// Null when there is none of that name.
Interface* find_interface(std::string_view name);

/// Whether some interface has this address, which is not 0.0.0.0.
bool is_own_address(base::Ipv4Address address);

/// Makes an interface, with no address yet, for a link that carries bare IPv4 packets.
Interface& attach_point_to_point(std::string_view name, std::function<void(base::Bytes)> send);

/// Removes the device's interface, if it has one.
void detach_interface(const port::EndDevice& device);

}  // namespace host::net
