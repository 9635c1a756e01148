// The IPv4 routing table.
#include "host/net/stack/routes.h"

#include <lwip/ip4.h>

#include <vector>

#include "host/net/net_task.h"
#include "port/network.h"

namespace host::net {
namespace {

constexpr std::size_t kMaxRoutes = 32;

struct Route {
  base::Ipv4Address destination;
  base::Ipv4Address gateway;

  bool operator==(const Route&) const = default;
};

/// The newest first.
std::vector<Route> routes;

std::optional<NextHop> on_link(base::Ipv4Address station) {
  for (Interface& interface : interfaces()) {
    const bool to_all = !interface.address().is_any() && interface.is_broadcast(station);
    if (to_all || interface.reaches(station)) return NextHop{&interface, station};
  }
  return std::nullopt;
}

std::optional<NextHop> by_gateway(base::Ipv4Address destination) {
  for (const Route& route : routes) {
    if (route.destination != destination) continue;
    if (const auto hop = on_link(route.gateway)) return hop;
  }
  return std::nullopt;
}

}  // namespace

void power_off_routes() {
  routes.clear();
}

std::optional<NextHop> next_hop(base::Ipv4Address destination) {
  if (destination.is_any()) return std::nullopt;
  if (const auto hop = on_link(destination)) return hop;
  if (const auto hop = by_gateway(destination)) return hop;
  return by_gateway(port::kDefaultRoute);
}

}  // namespace host::net

namespace port {

using namespace host::net;

int routeAdd(base::Ipv4Address destination, base::Ipv4Address gateway) {
  const auto hop = on_link(gateway);
  if (!hop || hop->interface->is_broadcast(gateway)) return fail(Errno::unreachable);
  const Route route{destination, gateway};
  std::erase(routes, route);
  if (routes.size() == kMaxRoutes) return fail(Errno::no_resources);
  routes.insert(routes.begin(), route);
  return OK;
}

int routeDelete(base::Ipv4Address destination, base::Ipv4Address gateway) {
  return std::erase(routes, Route{destination, gateway}) != 0 ? OK : fail(Errno::invalid);
}

int ifRouteDelete(std::string_view name) {
  const Interface* const interface = find_interface(name);
  if (interface == nullptr) return fail(Errno::invalid_id);
  std::erase_if(routes, [&](const Route& route) { return interface->reaches(route.gateway); });
  return OK;
}

}  // namespace port

/// Takes the place of lwIP's own, which has no table.
netif* ip4_route(const ip4_addr_t* dest) {
  const auto hop = host::net::next_hop(host::net::from_lwip(*dest));
  return hop ? &hop->interface->lwip : nullptr;
}
