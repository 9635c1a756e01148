// Cutting packets to a link's size, and joining them again, for IPsec and NAT.
#pragma once

#include <map>

#include "host/net/stack/ipv4_packet.h"

namespace host::net {

using PacketBytes = std::vector<std::uint8_t>;

std::vector<PacketBytes> fragment(const Ipv4Packet& packet, std::size_t mtu);

/// Joins one packet of up to 16 KB at a time; a piece of another starts afresh. lwIP's own joiner
/// does not tell protocols apart, and would let a forged piece into a protected packet.
class Reassembly {
 public:
  /// Gives the whole packet with the piece that completes it. A whole packet is its only piece.
  std::optional<PacketBytes> add(const Ipv4Packet& piece);

 private:
  std::uint16_t identification_ = 0;
  std::uint8_t protocol_ = 0;
  base::Ipv4Address source_;
  std::optional<std::size_t> size_;
  /// By their offsets.
  std::map<std::size_t, PacketBytes> pieces_;
};

}  // namespace host::net
