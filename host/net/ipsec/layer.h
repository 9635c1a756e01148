// Where IPsec joins the way of packets. port/ipsec.h sets it up.
#pragma once

#include "host/net/stack/interface.h"
#include "host/net/stack/ipv4_packet.h"

namespace host::net::ipsec {

/// False when the packet goes on as it is. Otherwise it has been protected, held or dropped.
bool takes_outgoing(const pbuf& packet);

/// Likewise. The genuine content of a protected packet is given to `deliver`.
bool takes_incoming(Interface& interface, const Ipv4Packet& packet,
                    void (*deliver)(Interface&, const Ipv4Packet&));

}  // namespace host::net::ipsec
