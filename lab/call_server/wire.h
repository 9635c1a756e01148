// The signalling protocol's messages, as a call server sees them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/address.h"
#include "lab/agenda.h"
#include "lab/packet.h"

namespace lab {

enum class Dialect { kp, hxr };

inline constexpr std::uint16_t kSignallingPort = 6000;
inline constexpr std::uint16_t kMediaPort = 9000;

using Octets = std::vector<std::uint8_t>;

enum Family : std::uint8_t {
  kEmergency = 0x01,
  kNormal = 0x10,
  kLarge = 0x11,
  kWideHxr = 0x27,
  kWide = 0x29,
  kSpot = 0xFF,
};

/// What a server sends.
struct Order {
  std::uint8_t family = kNormal;
  std::uint8_t id = 0;
  Octets payload;
  /// Header bytes 8 and 9, which are orders in themselves to an HXR telephone.
  std::uint8_t header_class = 0;
  std::uint8_t header_code = 0;
};

Octets to_datagram(const Order& order);

/// The ids of what a telephone sends.
enum ReportId : std::uint8_t {
  kEventReport = 0,
  kRegistrationRequest = 1,
  kUpgradeLock = 3,
  kDataRequest = 28,
  kLogoutResponse = 49,
  kLinkTest = 54,
};

/// What a telephone sent.
struct Report {
  Time at;
  base::Endpoint from;
  base::Endpoint to;
  std::uint8_t tos = 0;
  Octets header;
  Octets payload;

  /// The number that the server gave the telephone; 0xFFFF before it has one.
  [[nodiscard]] std::uint16_t handle() const;
  [[nodiscard]] Dialect dialect() const;
  [[nodiscard]] std::uint8_t id() const { return header.back(); }
};

/// Nothing when the magic or the length is wrong.
std::optional<Report> read_report(const Datagram& datagram, Time at);

}  // namespace lab
