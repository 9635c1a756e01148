// A PC's DHCP message, and the answer to it.
#pragma once

#include <array>
#include <optional>

#include "pform/application/network/dhcp/message.h"

namespace orv::dhcps {

inline constexpr base::Ipv4Address kServerAddress{192, 168, 100, 1};
inline constexpr base::Ipv4Address kSubnetMask{255, 255, 255, 0};
inline constexpr std::uint32_t kLeaseSeconds = 3 * 24 * 60 * 60;

/// A hardware address or a client identifier, cut to 16 bytes.
using Identity = base::FixedText<16>;

/// It points into the datagram that it was read from.
struct Request {
  /// Nothing for a datagram that ends before its options, or is no request.
  static std::optional<Request> read(base::Bytes datagram);

  /// What the server knows the client by.
  [[nodiscard]] Identity key() const { return client_id.empty() ? hardware : client_id; }

  base::Bytes header;
  base::Bytes options;
  dhcp::Type type{};
  base::Ipv4Address ciaddr;
  base::Ipv4Address yiaddr;
  base::MacAddress mac;
  Identity hardware;
  Identity client_id;
  std::optional<base::Ipv4Address> requested;
};

struct Answer {
  dhcp::Type type;
  base::Ipv4Address address;
};

/// Builds the answer in `buffer` over the request, whose fields and whatever follows the options it
/// keeps. It is as long as the request, but never shorter than `dhcp::kLeastMessage`. Nothing when
/// the buffer is too small.
std::optional<base::Bytes> write_reply(const Request& request, Answer answer,
                                       std::array<base::Ipv4Address, 2> dns_servers,
                                       base::MutableBytes buffer);

/// Dumps the request on the console.
void gw_dhcpsPrintDhcpMsg(const Request& request);
void print_hex(std::string_view bytes, std::size_t width);

}  // namespace orv::dhcps
