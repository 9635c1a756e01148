// What the telephone does to received frames before the stack sees them.
#include "pform/bsp/ethernet/receive_hooks.h"

#include "base/checksum.h"
#include "pform/application/core/ip_conflict.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/network/dhcp/client.h"
#include "pform/application/signalling/aom_setup.h"
#include "pform/bsp/ethernet/drivers.h"
#include "pform/bsp/ethernet/seen_clients.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint16_t kTypeIpv4 = 0x0800;
constexpr std::uint16_t kTypeArp = 0x0806;
constexpr std::uint16_t kTypeVlanTag = 0x8100;
constexpr std::uint16_t kTypeEapol = 0x888E;

constexpr std::uint8_t kIpv4WithoutOptions = 0x45;
constexpr std::uint8_t kProtocolUdp = 17;
constexpr std::uint16_t kDhcpServerPort = 67;
constexpr std::uint16_t kDhcpClientPort = 68;

// Places in a frame that holds UDP behind an IP header without options.
constexpr std::size_t kIpHeaderAt = 14;
constexpr std::size_t kIpHeaderSize = 20;
constexpr std::size_t kIpProtocolAt = 23;
constexpr std::size_t kIpChecksumAt = 24;
constexpr std::size_t kIpDestinationAt = 30;
constexpr std::size_t kUdpHeaderAt = 34;
constexpr std::size_t kUdpChecksumAt = 40;

/// Ethernet, IPv4, their address lengths, and the operation.
constexpr std::array<std::uint8_t, 8> kArpRequest{0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, 0x01};

/// Not 0: the conflict check prints the source of each frame from the other station.
std::uint32_t chk_arp_debug = 0;

struct EthernetHeader {
  explicit EthernetHeader(base::ByteReader& in)
      : destination{in.array<6>()}, source{in.array<6>()}, type(in.be16()) {}

  base::MacAddress destination;
  base::MacAddress source;
  std::uint16_t type;
};

EthernetHeader header_of(base::Bytes frame) {
  base::ByteReader in(frame);
  return EthernetHeader(in);
}

/// Also makes sure that the whole UDP header is there.
bool is_udp(base::Bytes frame, std::uint16_t from_port, std::uint16_t to_port) {
  base::ByteReader in(frame);
  return EthernetHeader(in).type == kTypeIpv4 && in.u8() == kIpv4WithoutOptions &&
         in.seek(kIpProtocolAt).u8() == kProtocolUdp && in.seek(kUdpHeaderAt).be16() == from_port &&
         in.be16() == to_port && in.skip(4).ok();
}

bool is_arp(base::Bytes frame) {
  return header_of(frame).type == kTypeArp;
}

/// The stack would refuse a reply to an address that the telephone does not have yet.
void esw_chk_and_change_destination_address(base::MutableBytes frame) {
  // The driver passes on no other station's frames, so one that is not to a group is ours.
  if (header_of(frame).destination.is_group() || !is_udp(frame, kDhcpServerPort, kDhcpClientPort)) {
    return;
  }
  const auto at = [frame](std::size_t offset) { return base::ByteWriter(frame.subspan(offset)); };
  at(0).bytes(base::MacAddress::broadcast().bytes);
  at(kIpDestinationAt).be32(base::Ipv4Address::broadcast().value);
  at(kIpChecksumAt).be16(0);
  at(kIpChecksumAt).be16(base::internet_checksum(frame.subspan(kIpHeaderAt, kIpHeaderSize)));
  at(kUdpChecksumAt).be16(0);
}

/// Whether the station that claimed the telephone's address now asks under another.
bool chk_arp(base::Bytes frame) {
  base::ByteReader in(frame);
  const EthernetHeader header(in);
  if (header.source != get_conflict_macaddress()) return false;
  if (chk_arp_debug != 0) port::printf("Destmac = %s\n", header.source.text().c_str());

  const bool is_request = header.type == kTypeArp && in.array<8>() == kArpRequest;
  const base::Ipv4Address sender(in.skip(6).be32());
  return is_request && in.ok() && sender != hwu_get_ip_address();
}

void chk_and_save_cpmac1_broadcast(base::Bytes frame) {
  const EthernetHeader header = header_of(frame);
  if (header.destination == base::MacAddress::broadcast() &&
      is_udp(frame, kDhcpClientPort, kDhcpServerPort)) {
    mac_list_addone(header.source);
  }
}

bool awaits_lease() {
  return app_get_network_mode() == NETWORK_MODE_DHCP && get_current_dhcp_status() < DHCP_BOUND;
}

}  // namespace

bool eSwitch_hal_receive(port::EndDevice* /*device*/, base::MutableBytes frame) {
  if (awaits_lease()) {
    // The set-up of an add-on module gives the telephone an address without any lease.
    if (is_arp(frame) && !aom_setup_start) return false;
    esw_chk_and_change_destination_address(frame);
  }
  if (get_conflict_flag() && chk_arp(frame)) clean_conflict_flag();
  return true;
}

void eSwitch_hal_receiveSS(base::Bytes frame, unsigned port_mask) {
  base::ByteReader in(frame);
  const EthernetHeader header(in);
  const std::uint16_t type = header.type == kTypeVlanTag ? in.skip(2).be16() : header.type;
  if (header.destination != dot_1x_daddr || type != kTypeEapol) return;
  const port::PortMask other =
      port_mask == port::kLanPortMask ? port::kPcPortMask : port::kLanPortMask;
  eSwitch_p_END_send_directed(dhcpc_end_obj, frame, other);
}

bool DDA_cpmacNetRxMultipleCb(port::EndDevice* device, base::MutableBytes frame) {
  if (device == getEndObj(kPcMacUnit)) chk_and_save_cpmac1_broadcast(frame);
  return true;
}

SHELL_VARIABLE(chk_arp_debug);

}  // namespace orv
