// Ethernet, ARP, IPv4 and UDP, as the lab writes and reads them.
#pragma once

#include <cstdint>
#include <optional>

#include "base/address.h"
#include "base/bytes.h"
#include "lab/lan.h"

namespace lab {

inline constexpr std::uint16_t kEtherIpv4 = 0x0800;
inline constexpr std::uint16_t kEtherArp = 0x0806;
inline constexpr std::uint8_t kProtocolIcmp = 1;
inline constexpr std::uint8_t kProtocolTcp = 6;
inline constexpr std::uint8_t kProtocolUdp = 17;

struct VlanTag {
  std::uint16_t id = 0;
  std::uint8_t priority = 0;

  bool operator==(const VlanTag&) const = default;
};

struct EthernetHeader {
  base::MacAddress destination;
  base::MacAddress source;
  std::optional<VlanTag> vlan;
};

// Each payload below points into the frame that was read, or at the bytes to be written.

struct EthernetFrame {
  EthernetHeader ethernet;
  std::uint16_t type = 0;
  base::Bytes payload;
};

struct Arp {
  enum class Operation : std::uint16_t { request = 1, reply = 2 };

  EthernetHeader ethernet;
  Operation operation = Operation::request;
  base::MacAddress sender_mac;
  base::Ipv4Address sender;
  base::MacAddress target_mac;
  base::Ipv4Address target;
};

struct IpPacket {
  EthernetHeader ethernet;
  base::Ipv4Address from;
  base::Ipv4Address to;
  std::uint8_t protocol = 0;
  base::Bytes payload;
  std::uint8_t tos = 0;
  std::uint8_t ttl = 64;
};

struct Datagram {
  EthernetHeader ethernet;
  base::Endpoint from;
  base::Endpoint to;
  base::Bytes payload;
  std::uint8_t tos = 0;
};

/// Each gives nothing for a frame of another kind, a cut one, a fragment or a wrong checksum.
std::optional<EthernetFrame> read_ethernet(base::Bytes frame);
std::optional<Arp> read_arp(base::Bytes frame);
std::optional<IpPacket> read_ip(base::Bytes frame);
std::optional<Datagram> read_udp(base::Bytes frame);

/// Short frames are padded to 60 bytes.
Frame to_frame(const EthernetFrame& frame);
Frame to_frame(const Arp& arp);
Frame to_frame(const IpPacket& packet);
Frame to_frame(const Datagram& datagram);

/// The checksum of RFC 1071. It is 0 over bytes that hold their own.
std::uint16_t internet_checksum(base::Bytes bytes);

}  // namespace lab
