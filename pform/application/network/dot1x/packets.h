// Reading and writing EAPOL frames (IEEE 802.1X-2001) and EAP packets (RFC 3748).
//
// Nothing here has state or calls the platform. What a reader returns points into its input.
#pragma once

#include <cstdint>
#include <optional>

#include "base/address.h"
#include "base/bytes.h"

namespace orv {

inline constexpr std::uint16_t kEapolEtherType = 0x888E;
inline constexpr base::MacAddress dot1xPaeMacAddress{{0x01, 0x80, 0xC2, 0x00, 0x00, 0x03}};

enum class EapolType : std::uint8_t { eap = 0, start = 1, logoff = 2, key = 3, alert = 4 };
enum class EapCode : std::uint8_t { request = 1, response = 2, success = 3, failure = 4 };
enum class EapType : std::uint8_t { none = 0, identity = 1, nak = 3, md5 = 4 };

/// The EAPOL header: version, type and body length.
inline constexpr std::size_t kEapolHeaderSize = 4;
/// The Ethernet and EAPOL headers.
inline constexpr std::size_t kEapolOverhead = 14 + kEapolHeaderSize;
/// The header and the type of a request or a response.
inline constexpr std::size_t kEapOverhead = 5;

struct EapolFrame {
  base::MacAddress source;
  EapolType type;
  base::Bytes body;
};

struct EapPacket {
  EapCode code;
  std::uint8_t identifier;
  EapType type = EapType::none;  ///< Only requests and responses have a type and data.
  base::Bytes data{};
};

/// Takes an untagged Ethernet frame. Nothing for an unknown type, a length that runs past the end,
/// or bytes behind the body that cannot be padding.
std::optional<EapolFrame> read_eapol(base::Bytes frame);
/// The frame goes to the group address.
void write_eapol(base::ByteWriter& out, const EapolFrame& frame);

/// Nothing when the packet's length runs past the end, or leaves no room for its header.
std::optional<EapPacket> read_eap(base::Bytes body);
void write_eap(base::ByteWriter& out, const EapPacket& packet);

}  // namespace orv
