// The IPv4 routing table.
#pragma once

#include <optional>

#include "host/net/stack/interface.h"

namespace host::net {

struct NextHop {
  Interface* interface;
  /// The gateway, or the destination itself where that is on the link.
  base::Ipv4Address station;
};

/// Subnets come first, then routes to the host, then default routes.
std::optional<NextHop> next_hop(base::Ipv4Address destination);

}  // namespace host::net
