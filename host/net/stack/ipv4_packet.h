// IPv4 packets as bytes: reading one, and putting another header on its data.
#pragma once

#include <optional>
#include <vector>

#include "base/address.h"
#include "base/bytes.h"

namespace host::net {

inline constexpr std::size_t kIpv4HeaderSize = 20;

struct Ipv4Packet {
  std::uint8_t tos = 0;
  std::uint16_t identification = 0;
  bool is_fragment = false;
  bool more_fragments = false;
  /// In bytes.
  std::size_t fragment_offset = 0;
  std::uint8_t ttl = 0;
  std::uint8_t protocol = 0;
  base::Ipv4Address source;
  base::Ipv4Address destination;
  std::size_t header_size = 0;
  /// Header and data, without the frame's padding.
  base::Bytes bytes;

  [[nodiscard]] base::Bytes data() const { return bytes.subspan(header_size); }
};

/// Nothing unless the packet is all there and its header is sound.
std::optional<Ipv4Packet> parse_ipv4(base::Bytes bytes);

/// A packet with the fields of `header`, no options, and data that fits in 64 KB with them.
std::vector<std::uint8_t> write_ipv4(const Ipv4Packet& header, base::Bytes data);

}  // namespace host::net
