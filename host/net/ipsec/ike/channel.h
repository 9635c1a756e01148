// The ISAKMP security association: the keys that Main Mode agrees, and the messages under them.
#pragma once

#include "host/net/ipsec/ike/message.h"
#include "host/net/ipsec/terms.h"

namespace host::net::ipsec::ike {

struct Channel {
  Cookie initiator{};
  Cookie responder{};
  seconds lifetime{};
  /// SKEYID_d and SKEYID_a of RFC 2409, and the key that is drawn from SKEYID_e.
  Octets derivation_key;
  Octets authentication_key;
  Octets cipher_key;
  /// The last block of Main Mode so far.
  Octets last_block;

  [[nodiscard]] bool carries(const Header& header) const {
    return header.initiator == initiator && header.responder == responder;
  }

  /// Encrypts a message, and leaves in `vector` what the next one of its exchange is chained to.
  Octets seal(Exchange exchange, std::uint32_t id, const Payloads& payloads, Octets& vector) const;
  /// Empty when it is not encrypted or not readable. Nothing is authenticated yet.
  [[nodiscard]] Payloads open(const Message& message, base::Bytes vector) const;

  // After Main Mode, each message begins with a hash of some `context` and its other payloads.

  [[nodiscard]] Octets first_vector(std::uint32_t id) const;
  Octets seal_hashed(Exchange exchange, std::uint32_t id, Parts context, Payloads payloads,
                     Octets& vector) const;
  /// The payloads after the hash; nothing when that is wrong.
  [[nodiscard]] std::optional<Payloads> open_hashed(const Message& message, Parts context,
                                                    base::Bytes vector) const;
};

/// What the message after an encrypted one is chained to.
inline Octets last_block_of(base::Bytes encrypted) {
  return join({encrypted.last(kBlockSize)});
}

}  // namespace host::net::ipsec::ike
