// IPv4 packets as bytes: reading one, and putting another header on its data.
#include "host/net/stack/ipv4_packet.h"

#include "base/checksum.h"

namespace host::net {
namespace {

constexpr unsigned kMoreFragments = 0x2000;
constexpr unsigned kOffsetMask = 0x1FFF;
constexpr std::size_t kOffsetUnit = 8;
constexpr std::uint8_t kVersion4WithoutOptions = 0x45;

}  // namespace

std::optional<Ipv4Packet> parse_ipv4(base::Bytes bytes) {
  base::ByteReader in(bytes);
  Ipv4Packet packet;
  const unsigned version_and_words = in.u8();
  packet.tos = in.u8();
  const std::size_t total_size = in.be16();
  packet.identification = in.be16();
  const unsigned fragment = in.be16();
  packet.more_fragments = (fragment & kMoreFragments) != 0;
  packet.fragment_offset = (fragment & kOffsetMask) * kOffsetUnit;
  packet.is_fragment = packet.more_fragments || packet.fragment_offset != 0;
  packet.ttl = in.u8();
  packet.protocol = in.u8();
  packet.source = base::Ipv4Address(in.skip(2).be32());
  packet.destination = base::Ipv4Address(in.be32());
  packet.header_size = std::size_t{version_and_words & 0xFU} * 4;
  packet.bytes = in.seek(0).bytes(total_size);

  const bool sound = in.ok() && version_and_words >> 4U == 4 &&
                     packet.header_size >= kIpv4HeaderSize && packet.header_size <= total_size &&
                     base::internet_checksum(bytes.first(packet.header_size)) == 0;
  return sound ? std::optional(packet) : std::nullopt;
}

std::vector<std::uint8_t> write_ipv4(const Ipv4Packet& header, base::Bytes data) {
  std::vector<std::uint8_t> packet(kIpv4HeaderSize + data.size());
  base::ByteWriter out(packet);
  out.u8(kVersion4WithoutOptions).u8(header.tos).be16(packet.size()).be16(header.identification);
  out.be16((header.more_fragments ? kMoreFragments : 0) | header.fragment_offset / kOffsetUnit);
  base::ByteWriter checksum(out.u8(header.ttl).u8(header.protocol).reserve(2));
  out.be32(header.source.value).be32(header.destination.value);
  checksum.be16(base::internet_checksum(out.written()));
  out.bytes(data);
  return packet;
}

}  // namespace host::net
