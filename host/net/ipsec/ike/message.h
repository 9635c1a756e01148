// ISAKMP messages (RFC 2408): the header, the chain of payloads, and proposals. No state.
#pragma once

#include "base/address.h"
#include "host/net/ipsec/crypto.h"

namespace host::net::ipsec::ike {

inline constexpr std::uint16_t kPort = 500;
inline constexpr std::uint32_t kIpsecDomain = 1;

using Cookie = std::array<std::uint8_t, 8>;

enum class Exchange : std::uint8_t { main_mode = 2, informational = 5, quick_mode = 32 };

enum class Kind : std::uint8_t {
  none = 0,
  sa = 1,
  proposal = 2,
  transform = 3,
  key_exchange = 4,
  identity = 5,
  hash = 8,
  nonce = 10,
  deletion = 12,
};

enum class Protocol : std::uint8_t { isakmp = 1, ah = 2, esp = 3 };

struct Header {
  Cookie initiator{};
  Cookie responder{};
  Kind first = Kind::none;
  Exchange exchange = Exchange::main_mode;
  bool encrypted = false;
  std::uint32_t id = 0;
};

struct Message : Header {
  /// It points into the datagram. When encrypted, it is one or more whole blocks.
  base::Bytes body;
};

std::optional<Message> read_message(base::Bytes datagram);
Octets write_message(const Header& header, base::Bytes body);

struct Payload {
  Kind kind;
  Octets body;
};
using Payloads = std::vector<Payload>;

/// What follows the chain is padding. Empty when the chain is broken.
Payloads read_payloads(Kind first, base::Bytes bytes);
Octets write_payloads(std::span<const Payload> payloads);
/// The body of the first of that kind; empty when there is none.
base::Bytes body_of(const Payloads& payloads, Kind kind);

struct Offer {
  std::uint8_t number = 1;
  std::uint8_t transform = 0;
  /// In their order, since a lifetime's unit comes before its value.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> attributes;
};

/// Proposals with one number stand or fall together, each with any one of its offers.
struct Proposal {
  std::uint8_t number = 1;
  Protocol protocol = Protocol::isakmp;
  Octets spi;
  std::vector<Offer> offers;
};

/// Of an SA payload's body. What cannot be read has no offers, or is left out.
std::vector<Proposal> read_proposals(base::Bytes body);
Octets write_proposals(const std::vector<Proposal>& proposals);

/// The two phases number the attributes of a lifetime differently.
struct LifeAttributes {
  std::uint16_t unit;
  std::uint16_t duration;
};
inline constexpr std::uint32_t kUnitSeconds = 1;

struct Choice {
  Offer offer;
  /// The shorter of the two ends' lifetimes.
  std::uint32_t lifetime;
};

/// The first offer that differs from `own`, which has a lifetime in seconds, in lifetimes alone.
std::optional<Choice> choose(const Proposal& proposal, const Offer& own, LifeAttributes life);

/// The body of an identity payload for one host, with every protocol and port.
Octets identity_of(base::Ipv4Address host);

constexpr bool is_nonce(base::Bytes body) {
  return body.size() >= 8 && body.size() <= 256;
}
inline constexpr std::size_t kNonceSize = 20;

}  // namespace host::net::ipsec::ike
