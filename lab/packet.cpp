// The headers of Ethernet (with 802.1Q), ARP (RFC 826), IPv4 (RFC 791) and UDP (RFC 768).
#include "lab/packet.h"

#include <algorithm>

namespace lab {
namespace {

using base::ByteReader;
using base::ByteWriter;

// Stands where the type of an untagged frame would be. The tag and then the real type follow it.
constexpr std::uint16_t kEtherVlan = 0x8100;
// The Ethernet minimum of 64 bytes, less the 4 of the frame check sequence, which is not handled
// here.
constexpr std::size_t kShortestFrame = 60;
// Two addresses of 6 bytes, 4 bytes for the tag and 2 for the type. Without a tag it is 14.
constexpr std::size_t kTaggedHeader = 18;
constexpr std::size_t kArpSize = 28;
constexpr std::size_t kIpHeader = 20;
constexpr std::size_t kUdpHeader = 8;
/// Ethernet and IPv4, and the sizes of their addresses.
constexpr std::array<std::uint8_t, 6> kArpKind = {0x00, 0x01, 0x08, 0x00, 6, 4};
// The more-fragments flag and the 13 bits of the offset. The don't-fragment flag, 0x4000, is left
// out, since a packet that carries it is whole.
constexpr std::uint16_t kFragmentBits = 0x3FFF;

// Covers a pseudo-header of 12 bytes and then the datagram. Writing the protocol as 16 bits also
// gives the zero byte before it. With the checksum field still zero the result is the value to
// send; with the field filled in, it is 0 if the datagram is intact.
std::uint16_t udp_checksum(base::Ipv4Address from, base::Ipv4Address to, base::Bytes udp) {
  Frame covered(12 + udp.size());
  ByteWriter writer(covered);
  writer.be32(from.value).be32(to.value).be16(kProtocolUdp);
  writer.be16(static_cast<std::uint16_t>(udp.size())).bytes(udp);
  return internet_checksum(covered);
}

}  // namespace

std::uint16_t internet_checksum(base::Bytes bytes) {
  std::uint64_t sum = 0;
  ByteReader reader(bytes);
  while (reader.remaining() >= 2) sum += reader.be16();
  // An odd last byte counts as the high half of a word: 45 00 80 adds up to 0x4500 + 0x8000 =
  // 0xC500, which gives 0x3AFF.
  if (reader.remaining() == 1) sum += std::uint64_t{reader.u8()} << 8U;
  while (sum > 0xFFFF) sum = (sum & 0xFFFFU) + (sum >> 16U);
  // One round of folding may carry again, hence the loop: 0x1FFFF becomes 0x10000 and then 1.
  return static_cast<std::uint16_t>(~sum);
}

std::optional<EthernetFrame> read_ethernet(base::Bytes frame) {
  ByteReader reader(frame);
  // Braces evaluate from left to right, so the three reads follow the order on the wire.
  // Parentheses would not promise that.
  EthernetFrame result{{{reader.array<6>()}, {reader.array<6>()}}, reader.be16()};
  if (result.type == kEtherVlan) {
    const std::uint16_t tag = reader.be16();
    // The low 12 bits are the id and the top 3 the priority: 0xA064 is VLAN 100 at priority 5. The
    // bit between them is dropped.
    result.ethernet.vlan = {static_cast<std::uint16_t>(tag & 0xFFFU),
                            static_cast<std::uint8_t>(tag >> 13U)};
    result.type = reader.be16();
  }
  result.payload = reader.rest();
  // The reads above are not checked one by one; a frame that was too short for them shows here.
  return reader.ok() ? std::optional(result) : std::nullopt;
}

Frame to_frame(const EthernetFrame& frame) {
  Frame bytes(std::max(kTaggedHeader + frame.payload.size(), kShortestFrame));
  ByteWriter writer(bytes);
  writer.bytes(frame.ethernet.destination.bytes).bytes(frame.ethernet.source.bytes);
  if (const auto& tag = frame.ethernet.vlan) {
    writer.be16(kEtherVlan).be16(static_cast<std::uint16_t>(tag->priority << 13U | tag->id));
  }
  writer.be16(frame.type).bytes(frame.payload);
  // The buffer was sized for a tag, so an untagged frame gives back 4 bytes: a payload of 100
  // takes 118 and is cut to 114. One of 20 fills 34 and stays at 60.
  bytes.resize(std::max(writer.size(), kShortestFrame));
  return bytes;
}

std::optional<Arp> read_arp(base::Bytes frame) {
  const auto outer = read_ethernet(frame);
  if (!outer || outer->type != kEtherArp) return std::nullopt;
  ByteReader reader(outer->payload);
  if (reader.array<6>() != kArpKind) return std::nullopt;
  const Arp arp{.ethernet = outer->ethernet,
                .operation = static_cast<Arp::Operation>(reader.be16()),
                .sender_mac = {reader.array<6>()},
                .sender = base::Ipv4Address(reader.be32()),
                .target_mac = {reader.array<6>()},
                .target = base::Ipv4Address(reader.be32())};
  return reader.ok() ? std::optional(arp) : std::nullopt;
}

Frame to_frame(const Arp& arp) {
  std::array<std::uint8_t, kArpSize> bytes{};
  ByteWriter writer(bytes);
  writer.bytes(kArpKind).be16(static_cast<std::uint16_t>(arp.operation));
  writer.bytes(arp.sender_mac.bytes).be32(arp.sender.value);
  writer.bytes(arp.target_mac.bytes).be32(arp.target.value);
  // The payload points at the local array, which is copied into the new frame before this returns.
  return to_frame(EthernetFrame{arp.ethernet, kEtherArp, bytes});
}

std::optional<IpPacket> read_ip(base::Bytes frame) {
  const auto outer = read_ethernet(frame);
  if (!outer || outer->type != kEtherIpv4) return std::nullopt;
  ByteReader reader(outer->payload);
  IpPacket packet{outer->ethernet};
  const std::uint8_t version_and_size = reader.u8();
  packet.tos = reader.u8();
  const std::size_t total = reader.be16();
  // Skips the identification, then reads flags and offset together.
  const bool is_fragment = (reader.skip(2).be16() & kFragmentBits) != 0;
  packet.ttl = reader.u8();
  packet.protocol = reader.u8();
  packet.from = base::Ipv4Address(reader.skip(2).be32());
  packet.to = base::Ipv4Address(reader.be32());

  // The low half of the byte counts words of 4 bytes: 0x45 means 20 bytes, 0x46 means 24 with
  // options.
  const std::size_t header = std::size_t{4} * (version_and_size & 0xFU);
  // Must come before the subtraction below, which would wrap round if the total were smaller than
  // the header.
  if (version_and_size >> 4U != 4 || header < kIpHeader || total < header || is_fragment) return {};
  const bool intact = internet_checksum(reader.seek(0).bytes(header)) == 0;
  // Taking the length from the header drops Ethernet padding: a packet of 32 bytes in a 60-byte
  // frame yields 12 bytes of payload, not 26.
  packet.payload = reader.bytes(total - header);
  return reader.ok() && intact ? std::optional(packet) : std::nullopt;
}

Frame to_frame(const IpPacket& packet) {
  Frame bytes(kIpHeader + packet.payload.size());
  ByteWriter writer(bytes);
  writer.u8(0x45).u8(packet.tos).be16(static_cast<std::uint16_t>(bytes.size())).fill(4);
  writer.u8(packet.ttl).u8(packet.protocol);
  ByteWriter checksum(writer.reserve(2));
  writer.be32(packet.from.value).be32(packet.to.value);
  // Summed once the addresses are in and before the payload follows, because the IPv4 checksum
  // covers the header alone.
  checksum.be16(internet_checksum(writer.written()));
  writer.bytes(packet.payload);
  return to_frame(EthernetFrame{packet.ethernet, kEtherIpv4, bytes});
}

std::optional<Datagram> read_udp(base::Bytes frame) {
  const auto packet = read_ip(frame);
  if (!packet || packet->protocol != kProtocolUdp) return std::nullopt;
  ByteReader reader(packet->payload);
  Datagram datagram{packet->ethernet, {packet->from, reader.be16()}, {packet->to, reader.be16()}};
  const std::size_t size = reader.be16();
  const bool has_checksum = reader.be16() != 0;
  // The datagram's own length decides. If it claims more than the packet holds, the reader fails
  // and nothing is returned.
  const base::Bytes whole = reader.seek(0).bytes(size);
  if (!reader.ok() || size < kUdpHeader) return std::nullopt;
  // A checksum field of 0 means that the sender computed none, so there is nothing to compare.
  if (has_checksum && udp_checksum(packet->from, packet->to, whole) != 0) return std::nullopt;
  datagram.payload = whole.subspan(kUdpHeader);
  datagram.tos = packet->tos;
  return datagram;
}

Frame to_frame(const Datagram& datagram) {
  Frame bytes(kUdpHeader + datagram.payload.size());
  ByteWriter writer(bytes);
  writer.be16(datagram.from.port).be16(datagram.to.port);
  writer.be16(static_cast<std::uint16_t>(bytes.size()));
  ByteWriter checksum(writer.reserve(2));
  writer.bytes(datagram.payload);
  // The payload must be in place by now, and the checksum field still untouched.
  const std::uint16_t sum = udp_checksum(datagram.from.address, datagram.to.address, bytes);
  checksum.be16(sum != 0 ? sum : 0xFFFF);  // 0 would say that there is none.
  return to_frame(IpPacket{datagram.ethernet, datagram.from.address, datagram.to.address,
                           kProtocolUdp, bytes, datagram.tos});
}

}  // namespace lab
