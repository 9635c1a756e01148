// Hand-built frames, and the driver that takes them.
#include "pform/application/network/raw_frame.h"

#include "base/checksum.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/ethernet/drivers.h"

namespace orv {
namespace {

constexpr std::uint16_t kEtherTypeIpv4 = 0x0800;
constexpr std::uint8_t kVersion4FiveWords = 0x45;
constexpr std::uint8_t kProtocolUdp = 17;
constexpr std::size_t kIpHeaderSize = 20;
constexpr std::size_t kUdpHeaderSize = 8;

std::uint32_t sum_of_words(base::Ipv4Address address) {
  return (address.value >> 16U) + (address.value & 0xFFFFU);
}

void write_ip_header(const UdpBroadcast& datagram, base::MutableBytes header) {
  const std::size_t total = kIpHeaderSize + kUdpHeaderSize + datagram.payload.size();
  base::ByteWriter writer(header);
  writer.u8(kVersion4FiveWords).u8(0).be16(static_cast<std::uint16_t>(total)).be32(0);
  writer.u8(datagram.time_to_live).u8(kProtocolUdp);
  base::ByteWriter checksum = writer;
  writer.be16(0).be32(datagram.source.address.value).be32(base::Ipv4Address::broadcast().value);
  checksum.be16(base::internet_checksum(header));
}

void write_udp(const UdpBroadcast& datagram, base::MutableBytes udp) {
  base::ByteWriter writer(udp);
  writer.be16(datagram.source.port).be16(datagram.destination_port);
  writer.be16(static_cast<std::uint16_t>(udp.size()));
  base::ByteWriter checksum = writer;
  writer.be16(0).bytes(datagram.payload);
  checksum.be16(
      gw_utCalculateUdpCksum(datagram.source.address, base::Ipv4Address::broadcast(), udp));
}

}  // namespace

bool send_data(base::Bytes frame) {
  const bool nat = ORV77XX_get_network_type() == NETWORK_TYPE_NAT;
  port::EndDevice* const device = nat ? getEndObj(kLanMacUnit) : dhcpc_end_obj;
  if (device == nullptr || frame.size() > kLongestRawFrame) return false;
  // A frame that the driver refuses is lost like any other.
  (nat ? cpmac_p_END_send : eSwitch_p_END_send)(device, frame);
  return true;
}

std::optional<base::Bytes> build_udp_broadcast(const UdpBroadcast& datagram,
                                               base::MutableBytes buffer) {
  base::ByteWriter writer(buffer);
  writer.bytes(base::MacAddress::broadcast().bytes).bytes(datagram.source_mac.bytes);
  writer.be16(kEtherTypeIpv4);
  write_ip_header(datagram, writer.reserve(kIpHeaderSize));
  write_udp(datagram, writer.reserve(kUdpHeaderSize + datagram.payload.size()));
  if (!writer.ok()) return std::nullopt;
  return writer.written();
}

std::uint16_t gw_utCalculateUdpCksum(base::Ipv4Address source, base::Ipv4Address destination,
                                     base::Bytes udp) {
  const std::uint32_t pseudo_header = sum_of_words(source) + sum_of_words(destination) +
                                      kProtocolUdp + static_cast<std::uint32_t>(udp.size());
  const std::uint16_t checksum = base::internet_checksum(udp, pseudo_header);
  return checksum != 0 ? checksum : 0xFFFF;  // Zero would say that there is no checksum.
}

}  // namespace orv
