// The way of packets between an interface and lwIP. Every one passes here, in either direction.
#pragma once

#include "host/net/stack/interface.h"

namespace host::net {

/// Takes a whole, untagged frame from the interface's driver. In "tNetTask".
void receive_frame(Interface& interface, base::Bytes frame);

/// Takes an IPv4 packet from a point-to-point link. In "tNetTask".
void receive_packet(Interface& interface, base::Bytes packet);

/// What lwIP calls to send an IPv4 packet out of an interface.
err_t send_ipv4(netif* lwip, pbuf* packet, const ip4_addr_t* destination);

}  // namespace host::net
