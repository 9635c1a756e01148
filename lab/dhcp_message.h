// DHCP messages (RFC 2131), as the lab reads and writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/address.h"
#include "base/bytes.h"

namespace lab {

struct DhcpMessage {
  using Value = std::vector<std::uint8_t>;

  enum class Type : std::uint8_t { none, discover, offer, request, decline, ack, nak, release };
  enum Code : std::uint8_t {
    kMask = 1,
    kRouters = 3,
    kDnsServers = 6,
    kRequestedAddress = 50,
    kLeaseTime = 51,
    kType = 53,
    kServer = 54,
    kRenewalTime = 58,
    kRebindingTime = 59,
    kTftpServerName = 66,
    kCallServer = 128,
  };

  bool is_reply = false;
  std::uint32_t xid = 0;
  bool wants_broadcast = false;
  base::Ipv4Address ciaddr;
  base::Ipv4Address yiaddr;
  base::Ipv4Address siaddr;
  base::MacAddress chaddr;
  std::string file;
  /// In their order on the wire.
  std::vector<std::pair<std::uint8_t, Value>> options;

  /// Nothing for what is cut short or lacks the magic cookie.
  static std::optional<DhcpMessage> read(base::Bytes bytes);
  [[nodiscard]] Value bytes() const;

  [[nodiscard]] Type type() const;
  [[nodiscard]] std::optional<base::Ipv4Address> address(std::uint8_t code) const;

  /// These put the option last, in place of any that had its code.
  void set(std::uint8_t code, Value value);
  void set_number(std::uint8_t code, std::uint32_t number);
  void set_addresses(std::uint8_t code, const std::vector<base::Ipv4Address>& addresses);
  void set_text(std::uint8_t code, std::string_view text);
  void remove(std::uint8_t code);
};

}  // namespace lab
