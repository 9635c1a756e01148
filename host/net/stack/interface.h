// The IP stack's interfaces.
#pragma once

#include <lwip/netif.h>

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

  /// Whether the station is on this interface's subnet.
  [[nodiscard]] bool reaches(base::Ipv4Address station) const {
    return !address().is_any() && station.same_subnet(address(), mask());
  }

  /// Whether the address is that of all stations, anywhere or on this subnet.
  [[nodiscard]] bool is_broadcast(base::Ipv4Address destination) const {
    return destination == base::Ipv4Address::broadcast() ||
           (reaches(destination) && destination != address() &&
            (destination.value | mask().value) == base::Ipv4Address::broadcast().value);
  }

  std::string name;
  port::EndDevice* device = nullptr;
  bool has_ipv6 = false;
  netif lwip{};
};

/// In the order they were attached.
std::list<Interface>& interfaces();

/// Null when there is none of that name.
Interface* find_interface(std::string_view name);

/// Whether some interface has this address, which is not 0.0.0.0.
bool is_own_address(base::Ipv4Address address);

/// Removes the device's interface, if it has one.
void detach_interface(const port::EndDevice& device);

}  // namespace host::net
