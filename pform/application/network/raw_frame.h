// Sending ready-made frames past the IP stack.
#pragma once

#include <cstdint>
#include <optional>

#include "base/address.h"
#include "base/bytes.h"

namespace orv {

inline constexpr std::size_t kLongestRawFrame = 1518;

/// Hands a whole Ethernet frame to the driver of the WAN side. Any task may call it; it never
/// waits. Returns false, having sent nothing, for too long a frame or when there is no such device.
bool send_data(base::Bytes frame);

/// A UDP datagram to 255.255.255.255.
struct UdpBroadcast {
  base::MacAddress source_mac;
  base::Endpoint source;
  std::uint16_t destination_port;
  std::uint8_t time_to_live;
  base::Bytes payload;
};

/// The Ethernet, IPv4 and UDP headers.
inline constexpr std::size_t kUdpFrameOverhead = 42;

/// Builds the frame in `buffer`. Returns nothing when it does not fit.
std::optional<base::Bytes> build_udp_broadcast(const UdpBroadcast& datagram,
                                               base::MutableBytes buffer);

/// The checksum of a UDP header and its data, over the IPv4 pseudo-header as well.
std::uint16_t gw_utCalculateUdpCksum(base::Ipv4Address source, base::Ipv4Address destination,
                                     base::Bytes udp);

}  // namespace orv
