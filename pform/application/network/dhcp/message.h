// DHCP messages (RFC 2131), as the client writes and reads them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/address.h"
#include "base/bytes.h"

namespace orv::dhcp {

inline constexpr std::uint16_t kServerPort = 67;
inline constexpr std::uint16_t kClientPort = 68;
/// The header, the magic cookie and 512 bytes of options.
inline constexpr std::size_t kLongestMessage = 752;
/// What the client sends as option 43, and what a plug-and-play server sends as option 66.
inline constexpr std::string_view kVendorTag = "VLM_ORV";

// The BOOTP layout, which the client and the server share.
inline constexpr std::uint8_t kBootRequest = 1;
inline constexpr std::uint8_t kBootReply = 2;
inline constexpr std::size_t kCiaddrOffset = 12;
inline constexpr std::size_t kChaddrOffset = 28;
/// The fixed header, which the magic cookie and then the options follow.
inline constexpr std::size_t kHeaderSize = 236;
inline constexpr std::uint32_t kMagicCookie = 0x63825363;
/// The least message that BOOTP allows, and the size of each that the telephone sends.
inline constexpr std::size_t kLeastMessage = 300;

enum class Type : std::uint8_t {
  discover = 1,
  offer = 2,
  request = 3,
  ack = 5,
  nak = 6,
  release = 7
};

enum class Option : std::uint8_t {
  pad = 0,
  subnet_mask = 1,
  time_offset = 2,
  routers = 3,
  time_servers = 4,
  dns_servers = 6,
  host_name = 12,
  vendor_specific = 43,
  requested_address = 50,
  lease_time = 51,
  message_type = 53,
  server_identifier = 54,
  parameter_list = 55,
  message = 56,
  renewal_time = 58,
  rebinding_time = 59,
  client_identifier = 61,
  tftp_server_name = 66,
  boot_file_name = 67,
  auto_configure = 116,
  call_server = 128,
  end = 255,
};

struct Query {
  std::uint32_t xid = 0;
  base::MacAddress mac;
  std::array<std::uint8_t, kLeastMessage> bytes{};
};

Query mkDhcpDiscoverMsg(base::MacAddress mac, std::uint32_t xid);
/// With a server, it takes up that server's offer; without, it extends the lease that is held.
Query mkDhcpRequestMsg(base::MacAddress mac, std::uint32_t xid, base::Ipv4Address address,
                       std::optional<base::Ipv4Address> server);
Query mkDhcpReleaseMsg(base::MacAddress mac, std::uint32_t xid, base::Ipv4Address address,
                       base::Ipv4Address server);

/// A server's message. It points into the datagram that it was read from.
class Reply {
 public:
  /// Nothing unless the datagram is a whole reply to `query`.
  static std::optional<Reply> to(const Query& query, base::Bytes datagram);

  [[nodiscard]] std::optional<Type> type() const;
  [[nodiscard]] base::Ipv4Address yiaddr() const { return yiaddr_; }
  [[nodiscard]] base::Ipv4Address siaddr() const { return siaddr_; }
  /// The header's file field, or else option 67.
  [[nodiscard]] std::optional<std::string_view> boot_file() const;

  /// An option that the datagram cuts off, or a list whose length is not a multiple of 4, is
  /// absent. One of fixed length has that length, whatever its length byte says. Of two, the later
  /// one counts.
  [[nodiscard]] std::optional<base::Bytes> option(Option wanted) const;
  [[nodiscard]] std::optional<std::uint32_t> number(Option wanted) const;
  /// The first, where it is a list.
  [[nodiscard]] std::optional<base::Ipv4Address> address(Option wanted) const;
  /// Up to its first NUL.
  [[nodiscard]] std::optional<std::string_view> text(Option wanted) const;

 private:
  base::Ipv4Address yiaddr_;
  base::Ipv4Address siaddr_;
  std::string_view file_;
  base::Bytes options_;
};

}  // namespace orv::dhcp
