// The IP stack: its interfaces, routes and ARP. Tasks only; nothing here waits.
//
// An interface is named by its device and unit, as "esw3" or "cpmac0".
#pragma once

#include <optional>
#include <string_view>

#include "base/address.h"
#include "port/status.h"

namespace port {

/// Starts the stack and its task "tNetTask", before any other network call.
int netLibInit();

/// Makes an interface, with no address yet, of a device that `muxDevLoad` has loaded.
int ipAttach(std::string_view device, int unit);

/// Gives an attached interface its link-local IPv6 address, and lets routers give it more.
int usrNetIpv6Attach(std::string_view device, int unit);

/// Sets the address, announces it, and adds the route to its subnet; 0.0.0.0 withdraws it. An
/// interface that was given no mask takes that of the address's class.
/// Sockets that are bound to the old address move to the new one, and its connections are lost.
int ifAddrSet(std::string_view name, base::Ipv4Address address);
int ifMaskSet(std::string_view name, base::Ipv4Address mask);
/// Nothing for an unknown interface, and 0.0.0.0 for one that has none.
std::optional<base::Ipv4Address> ifAddrGet(std::string_view name);
std::optional<base::Ipv4Address> ifMaskGet(std::string_view name);

/// The destination of the default route.
inline constexpr base::Ipv4Address kDefaultRoute{};

/// Adds a route to one host, or a default route. The gateway must be on an interface's subnet. Of
/// several routes to a destination, the newest whose gateway is still on a subnet is used.
int routeAdd(base::Ipv4Address destination, base::Ipv4Address gateway);
int routeDelete(base::Ipv4Address destination, base::Ipv4Address gateway);
/// Deletes every route whose gateway is on the interface's subnet.
int ifRouteDelete(std::string_view name);

/// Forgets every address that ARP has learned.
void arpFlush();

/// Called in "tNetTask" for each ARP packet in which another station claims an interface's address.
using AddressConflictHook = void (*)(base::MacAddress other_station);
void arpConflictHookSet(AddressConflictHook hook);

}  // namespace port
