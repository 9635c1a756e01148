// The ISAKMP security association: the keys that Main Mode agrees, and the messages under them.
#include "host/net/ipsec/ike/channel.h"

namespace host::net::ipsec::ike {

Octets Channel::seal(Exchange exchange, std::uint32_t id, const Payloads& payloads,
                     Octets& vector) const {
  Octets plain = write_payloads(payloads);
  // Pads with zeros to whole blocks, and by a full block when the size already fits: 13 octets
  // become 16, and 16 become 24.
  plain.resize((plain.size() / kBlockSize + 1) * kBlockSize);
  const Octets body = encrypt(cipher_key, vector, plain);
  vector = last_block_of(body);
  // The header names the first payload's kind, so `payloads` must not be empty.
  return write_message({initiator, responder, payloads.front().kind, exchange, true, id}, body);
}

Payloads Channel::open(const Message& message, base::Bytes vector) const {
  if (!message.encrypted) return {};
  return read_payloads(message.first, decrypt(cipher_key, vector, message.body));
}

Octets Channel::first_vector(std::uint32_t id) const {
  // The hash has 20 octets, of which the first 8 serve as the vector. Mixing in the identifier
  // gives each exchange its own chain.
  Octets vector = sha1({last_block, be32(id)});
  vector.resize(kBlockSize);
  return vector;
}

Octets Channel::seal_hashed(Exchange exchange, std::uint32_t id, Parts context, Payloads payloads,
                            Octets& vector) const {
  const Octets hash = hmac_sha1(authentication_key, {join(context), write_payloads(payloads)});
  // Put in front only after hashing, as the hash does not cover itself.
  payloads.insert(payloads.begin(), {Kind::hash, hash});
  return seal(exchange, id, payloads, vector);
}

std::optional<Payloads> Channel::open_hashed(const Message& message, Parts context,
                                             base::Bytes vector) const {
  const Payloads all = open(message, vector);
  if (all.empty() || all.front().kind != Kind::hash) return std::nullopt;
  const Payloads rest(all.begin() + 1, all.end());
  // The payloads are written out again for hashing, so padding after them does not count.
  const Octets hash = hmac_sha1(authentication_key, {join(context), write_payloads(rest)});
  return same_secret(hash, all.front().body) ? std::optional(rest) : std::nullopt;
}

}  // namespace host::net::ipsec::ike
