// The checksum of IP, ICMP and UDP (RFC 1071).
#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace base {

/// Of at most 64 KB. It is 0 over bytes that hold their own. `sum` is that of any 16-bit words
/// which count as well, such as a pseudo-header's.
constexpr std::uint16_t internet_checksum(Bytes bytes, std::uint32_t sum = 0) {
  ByteReader in(bytes);
  while (in.remaining() >= 2) sum += in.be16();
  if (in.remaining() == 1) sum += std::uint32_t{in.u8()} << 8U;
  while (sum > 0xFFFF) sum = (sum & 0xFFFFU) + (sum >> 16U);
  return static_cast<std::uint16_t>(~sum);
}

}  // namespace base
