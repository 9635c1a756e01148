// The formats of PPPoE (RFC 2516) and of PPP's control packets (RFC 1661).
//
// What a reader returns points into the bytes that it was given.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/address.h"
#include "base/bytes.h"

namespace host::ppp {

using Buffer = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kEtherTypeDiscovery = 0x8863;
inline constexpr std::uint16_t kEtherTypeSession = 0x8864;
/// What an Ethernet frame has room for, after the PPPoE header and the protocol number.
inline constexpr std::uint16_t kLargestMru = 1492;

enum class Protocol : std::uint16_t {
  none = 0,
  ipv4 = 0x0021,
  ipcp = 0x8021,
  lcp = 0xC021,
  pap = 0xC023,
  chap = 0xC223,
};

struct PppoeFrame {
  enum class Code : std::uint8_t {
    session_data = 0x00,
    pado = 0x07,
    padi = 0x09,
    padr = 0x19,
    pads = 0x65,
    padt = 0xA7,
  };

  /// Nothing for a frame that is cut short, of another version, or whose code is not its type's.
  static std::optional<PppoeFrame> parse(base::Bytes frame);
  [[nodiscard]] Buffer bytes() const;

  base::MacAddress destination;
  base::MacAddress source;
  Code code = Code::session_data;
  std::uint16_t session = 0;
  base::Bytes payload;
};

struct Tag {
  enum class Type : std::uint16_t {
    end_of_list = 0x0000,
    service_name = 0x0101,
    host_uniq = 0x0103,
    ac_cookie = 0x0104,
    relay_session_id = 0x0110,
    service_name_error = 0x0201,
    ac_system_error = 0x0202,
    generic_error = 0x0203,
  };

  /// Nothing when one of them runs past the end.
  static std::optional<std::vector<Tag>> parse_all(base::Bytes payload);
  void append_to(Buffer& payload) const;

  Type type{};
  base::Bytes value;
};

/// A packet of LCP, IPCP, CHAP or PAP.
struct ControlPacket {
  /// Nothing when its length runs past the end. Bytes after that length are padding.
  static std::optional<ControlPacket> parse(base::Bytes bytes);
  [[nodiscard]] Buffer bytes() const;

  std::uint8_t code = 0;
  std::uint8_t id = 0;
  base::Bytes data;
};

struct Option {
  /// Nothing when one of them is shorter than its own header, or runs past the end.
  static std::optional<std::vector<Option>> parse_all(base::Bytes data);
  void append_to(Buffer& data) const;

  /// Nothing unless the value is of just that size.
  [[nodiscard]] std::optional<std::uint16_t> as_be16() const;
  [[nodiscard]] std::optional<std::uint32_t> as_be32() const;

  std::uint8_t type = 0;
  base::Bytes value;
};

Buffer be16(std::uint16_t value);
Buffer be32(std::uint32_t value);
void append(Buffer& buffer, base::Bytes more);

}  // namespace host::ppp
