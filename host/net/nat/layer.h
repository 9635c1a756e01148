// Where NAT joins the way of packets. port/nat.h sets it up.
#pragma once

#include "host/net/stack/interface.h"
#include "host/net/stack/ipv4_packet.h"

namespace host::net::nat {

/// Passes a received packet to the other side, or drops it, or gives it to `deliver` as one for the
/// telephone itself. In "tNetTask".
void route(Interface& interface, const Ipv4Packet& packet,
           void (*deliver)(Interface&, const Ipv4Packet&));

}  // namespace host::net::nat
