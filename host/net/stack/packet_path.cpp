// The way of packets between an interface and lwIP. Every one passes here, in either direction.
#include "host/net/stack/packet_path.h"

#include <lwip/etharp.h>
#include <lwip/ip.h>
#include <lwip/priv/nd6_priv.h>
#include <lwip/udp.h>
#include <netif/ethernet.h>

#include "host/net/drivers/end_device.h"
#include "host/net/ipsec/layer.h"
#include "host/net/nat/layer.h"
#include "host/net/net_task.h"
#include "host/net/sockets/tcp_socket.h"
#include "host/net/stack/ipv4_packet.h"
#include "host/net/stack/routes.h"
#include "port/console.h"
#include "port/network.h"

namespace host::net {
namespace {

constexpr std::uint16_t kLeastIpv6Mtu = 1280;
constexpr std::uint16_t kDhcpServerPort = 67;
constexpr std::uint16_t kDhcpClientPort = 68;
constexpr std::uint16_t kIkePort = 500;

port::AddressConflictHook conflict_hook = nullptr;

/// The library has more protocols than the telephone needs, and is not safe from all that can
/// arrive in them: one UDP-Lite packet can make it abort.
constexpr bool is_spoken(std::uint8_t protocol) {
  return protocol == IP_PROTO_ICMP || protocol == IP_PROTO_TCP || protocol == IP_PROTO_UDP;
}

/// All that IPv6 is used for: ICMP, bare, or behind a router alert, or in fragments.
bool is_icmp6(base::Bytes packet) {
  base::ByteReader in(packet);
  std::uint8_t next_header = in.skip(6).u8();
  in.seek(IP6_HLEN);
  if (next_header == IP6_NEXTH_HOPBYHOP || next_header == IP6_NEXTH_FRAGMENT) next_header = in.u8();
  return in.ok() && next_header == IP6_NEXTH_ICMP6;
}

bool is_whole_udp(const Ipv4Packet& packet) {
  return packet.protocol == IP_PROTO_UDP && !packet.is_fragment;
}

bool is_udp_to(const Ipv4Packet& packet, std::uint16_t port) {
  return is_whole_udp(packet) && base::ByteReader(packet.data()).skip(2).be16() == port;
}

/// lwIP takes a datagram's length from the IP header alone, and never looks at UDP's own.
bool has_false_udp_length(const Ipv4Packet& packet) {
  return is_whole_udp(packet) &&
         base::ByteReader(packet.data()).skip(4).be16() != packet.data().size();
}

void pass_to_lwip(Interface& interface, base::Bytes frame) {
  const StackLock lock;
  ethernet_input(to_pbuf(frame, PBUF_RAW).release(), &interface.lwip);
}

/// DHCP lives on datagrams from and to stations without an address, which lwIP's IP layer drops.
/// This stands in for that layer.
void pass_to_udp(Interface& interface, const Ipv4Packet& packet) {
  const StackLock lock;
  Pbuf buffer = to_pbuf(packet.bytes, PBUF_LINK);
  ip_data.current_netif = &interface.lwip;
  ip_data.current_input_netif = &interface.lwip;
  ip_data.current_ip4_header = static_cast<const ip_hdr*>(buffer->payload);
  ip_data.current_ip_header_tot_len = static_cast<u16_t>(packet.header_size);
  ip_data.current_iphdr_src = to_lwip(packet.source);
  ip_data.current_iphdr_dest = to_lwip(packet.destination);
  pbuf_remove_header(buffer.get(), packet.header_size);
  udp_input(buffer.release(), &interface.lwip);
  ip_data = {};
}

void receive_ipv4(Interface& interface, const Ipv4Packet& packet) {
  if (!is_spoken(packet.protocol) || has_false_udp_length(packet)) return;
  // A server may send its offer straight to the address that it offers.
  if (interface.address().is_any()) {
    if (is_udp_to(packet, kDhcpClientPort)) pass_to_udp(interface, packet);
    return;
  }
  // lwIP would forward the rest, and so join the two sides of a telephone in NAT mode.
  if (!interface.is_broadcast(packet.destination) && !is_own_address(packet.destination)) return;
  if (packet.source.is_any()) {
    if (is_udp_to(packet, kDhcpServerPort)) pass_to_udp(interface, packet);
    return;
  }
  // The far end of a call may begin before this end does. It is not told that the port is closed.
  if (is_udp_to(packet, kIkePort)) return;
  const StackLock lock;
  ip4_input(to_pbuf(packet.bytes, PBUF_LINK).release(), &interface.lwip);
  shed_surplus_connections();
}

void route_ipv4(Interface& interface, const Ipv4Packet& packet) {
  nat::route(interface, packet, receive_ipv4);
}

void receive_ipv6(Interface& interface, base::Bytes frame) {
  const StackLock lock;
  pass_to_lwip(interface, frame);
  // lwIP believes any "packet too big", and never finishes cutting a packet into empty pieces.
  for (auto& destination : std::span(destination_cache, LWIP_ND6_NUM_DESTINATIONS)) {
    if (destination.pmtu != 0) destination.pmtu = std::max(destination.pmtu, kLeastIpv6Mtu);
  }
}

/// Returns false for an ARP packet that is cut short, or is for other kinds of address.
bool check_arp(const Interface& interface, base::Bytes packet) {
  constexpr std::array<std::uint8_t, 6> kIpv4OverEthernet{0x00, 0x01, 0x08, 0x00, 6, 4};
  base::ByteReader in(packet);
  const auto kinds = in.array<6>();
  const base::MacAddress sender{in.skip(2).array<6>()};
  const base::Ipv4Address claimed(in.be32());
  if (!in.skip(10).ok() || kinds != kIpv4OverEthernet) return false;

  if (!claimed.is_any() && claimed == interface.address()) {
    // A loop in the LAN brings the telephone's own announcements back.
    if (sender == interface.device->address()) return false;
    port::logMsg("arp: %s is using my IP address %s!\n", sender.text().c_str(),
                 claimed.text().c_str());
    if (conflict_hook != nullptr) conflict_hook(sender);
  }
  return true;
}

}  // namespace

void power_off_packet_path() {
  conflict_hook = nullptr;
}

void receive_packet(Interface& interface, base::Bytes packet) {
  const auto parsed = parse_ipv4(packet);
  if (parsed && !ipsec::takes_incoming(interface, *parsed, route_ipv4))
    route_ipv4(interface, *parsed);
}

void receive_frame(Interface& interface, base::Bytes frame) {
  const auto parsed = EthernetFrame::parse(frame);
  if (!parsed) return;
  switch (parsed->ether_type) {
    case ETHTYPE_IP:
      receive_packet(interface, parsed->payload);
      break;
    case ETHTYPE_ARP:
      if (check_arp(interface, parsed->payload)) pass_to_lwip(interface, frame);
      break;
    case ETHTYPE_IPV6:
      if (interface.has_ipv6 && is_icmp6(parsed->payload)) receive_ipv6(interface, frame);
      break;
    default:
      break;
  }
}

err_t send_ipv4(netif* lwip, pbuf* packet, const ip4_addr_t* destination) {
  if (ipsec::takes_outgoing(*packet)) return ERR_OK;
  if (const Interface& link = Interface::of(*lwip); link.is_point_to_point()) {
    link.send_to_peer(to_bytes(*packet));
    return ERR_OK;
  }
  const base::Ipv4Address target = from_lwip(*destination);
  if (Interface::of(*lwip).is_broadcast(target) || ip4_addr_ismulticast(destination)) {
    return etharp_output(lwip, packet, destination);
  }
  const auto hop = next_hop(target);
  if (!hop || &hop->interface->lwip != lwip) return ERR_RTE;
  const ip_addr_t station = to_lwip(hop->station);
  return etharp_output(lwip, packet, ip_2_ip4(&station));
}

}  // namespace host::net

void port::arpConflictHookSet(AddressConflictHook hook) {
  host::net::conflict_hook = hook;
}
