// Main Mode with a pre-shared key (RFC 2409, 5.4), at either end.
#include "host/net/ipsec/ike/main_mode.h"

namespace host::net::ipsec::ike {
namespace {

enum Attribute : std::uint16_t { kCipher = 1, kHash = 2, kAuthentication = 3, kGroup = 4 };
constexpr LifeAttributes kLife{11, 12};
constexpr std::uint8_t kKeyIke = 1;
constexpr std::uint32_t k3Des = 5;
constexpr std::uint32_t kSha1 = 2;
constexpr std::uint32_t kPreSharedKey = 1;

// Serves both ends: the initiator sends it, and either end measures the other's proposal against
// it.
Offer own_offer(const IkeTerms& terms) {
  return {.transform = kKeyIke,
          .attributes = {{kCipher, k3Des},
                         {kHash, kSha1},
                         {kAuthentication, kPreSharedKey},
                         {kGroup, static_cast<std::uint32_t>(terms.group)},
                         {kLife.unit, kUnitSeconds},
                         {kLife.duration, terms.lifetime.count()}}};
}

Cookie new_cookie() {
  return base::ByteReader(random_octets(8)).array<8>();
}

/// The protocol and the port, between the type and the address, are the sender's choice.
bool names(base::Bytes identity, base::Ipv4Address host) {
  const Octets expected = identity_of(host);
  // The sizes are compared first, so the reads after that stay within the identity. Octet 0 is the
  // type, and the address begins at octet 4.
  return identity.size() == expected.size() && identity.front() == expected.front() &&
         base::ByteReader(identity).skip(4).be32() == host.value;
}

}  // namespace

Octets MainMode::begin() {
  initiating_ = true;
  channel_.initiator = new_cookie();
  // Kept as written, because both ends' proofs later hash these octets.
  offered_ = write_proposals({{.offers = {own_offer(*terms_.ike)}}});
  return clear_message({{Kind::sa, offered_}});
}

// Nothing means that the message was refused and the step has not moved on. An empty answer means
// that it was accepted and there is nothing to send.
std::optional<Octets> MainMode::take(const Message& message) {
  if (message.exchange != Exchange::main_mode || message.id != 0 ||
      message.encrypted != (step_ == Step::identity)) {
    return std::nullopt;
  }
  // Goes before the cookie check, as the responder's cookie is only settled in this step.
  if (step_ == Step::proposals) return take_proposals(message);
  if (is_done() || !channel_.carries(message)) return std::nullopt;
  return step_ == Step::keys ? take_keys(message) : take_identity(message);
}

std::optional<Octets> MainMode::take_proposals(const Message& message) {
  const bool is_opening = message.responder == Cookie{};
  // An initiator wants its own cookie back along with one from the responder; a responder takes
  // only an opening, where the responder's cookie is still zero.
  if (initiating_ ? is_opening || message.initiator != channel_.initiator : !is_opening) return {};
  const Payloads payloads = read_payloads(message.first, message.body);
  std::vector<Proposal> proposals = read_proposals(body_of(payloads, Kind::sa));
  if (proposals.size() != 1 || proposals.front().protocol != Protocol::isakmp) return {};
  const auto choice = choose(proposals.front(), own_offer(*terms_.ike), kLife);
  if (!choice) return {};

  // Every refusal lies above this line, so a bad proposal leaves the exchange as it was.
  step_ = Step::keys;
  channel_.lifetime = seconds(choice->lifetime);
  channel_.initiator = message.initiator;
  channel_.responder = initiating_ ? message.responder : new_cookie();
  if (initiating_) return keys_message();
  // The responder keeps the initiator's whole offer as received, since that is what the proofs
  // hash. Its answer carries only the offer chosen.
  offered_ = join({body_of(payloads, Kind::sa)});
  proposals.front().offers = {choice->offer};
  return clear_message({{Kind::sa, write_proposals(proposals)}});
}

std::optional<Octets> MainMode::take_keys(const Message& message) {
  const Payloads payloads = read_payloads(message.first, message.body);
  const base::Bytes public_value = body_of(payloads, Kind::key_exchange);
  const base::Bytes nonce = body_of(payloads, Kind::nonce);
  if (!is_nonce(nonce)) return std::nullopt;
  const auto shared_secret = key_pair().shared_secret(public_value);
  if (!shared_secret) return std::nullopt;

  step_ = Step::identity;
  // Copied, because the values so far are only views of octets held elsewhere.
  end(!initiating_) = {join({public_value}), join({nonce})};
  // Must come before `derive_keys`: for a responder this call fills in its own nonce and public
  // value, which the keys depend on. An initiator filled in its own when it sent them.
  const Octets answer = initiating_ ? Octets{} : keys_message();
  derive_keys(*shared_secret);
  // The initiator goes straight on to its first encrypted message, while the responder's answer is
  // still in the clear.
  return initiating_ ? identity_message() : answer;
}

std::optional<Octets> MainMode::take_identity(const Message& message) {
  // The vector is only read here, so a message that is refused does not disturb the chain.
  const Payloads payloads = channel_.open(message, channel_.last_block);
  const base::Bytes identity = body_of(payloads, Kind::identity);
  // Every telephone has the same key, so only the name tells a peer from a reflection.
  if (!same_secret(body_of(payloads, Kind::hash), proof(!initiating_, identity)) ||
      !names(identity, terms_.peer)) {
    return std::nullopt;
  }
  step_ = Step::done;
  // Moved on before answering: the responder's identity message is chained to the one just
  // received.
  channel_.last_block = last_block_of(message.body);
  return initiating_ ? Octets{} : identity_message();
}

Octets MainMode::keys_message() {
  // Stored as well as sent, since the key derivation and the proofs need the same values.
  const End& own = end(initiating_) = {key_pair().public_value(), random_octets(kNonceSize)};
  return clear_message({{Kind::key_exchange, own.public_value}, {Kind::nonce, own.nonce}});
}

Octets MainMode::identity_message() {
  const Octets identity = identity_of(terms_.local);
  // `seal` reads the vector and then overwrites it, so `last_block` ends up as the last block of
  // this message.
  return channel_.seal(Exchange::main_mode, 0,
                       {{Kind::identity, identity}, {Kind::hash, proof(initiating_, identity)}},
                       channel_.last_block);
}

Octets MainMode::clear_message(const Payloads& payloads) const {
  return write_message({channel_.initiator, channel_.responder, payloads.front().kind},
                       write_payloads(payloads));
}

void MainMode::derive_keys(base::Bytes shared_secret) {
  // The nonces go in as initiator then responder at both ends, whichever end is running this, so
  // that both reach the same key.
  skeyid_ = hmac_sha1(terms_.ike->key, {initiator_.nonce, responder_.nonce});
  // Each key is hashed from the one before it, so the order of the three calls matters. The first
  // has no predecessor and passes nothing.
  const auto after = [&](base::Bytes previous, std::uint8_t index) {
    return hmac_sha1(skeyid_, {previous, shared_secret, channel_.initiator, channel_.responder,
                               std::array{index}});
  };
  channel_.derivation_key = after({}, 0);
  channel_.authentication_key = after(channel_.derivation_key, 1);
  const Octets skeyid_e = after(channel_.authentication_key, 2);

  // One hash is too short for the cipher (appendix B).
  const Octets first = hmac_sha1(skeyid_e, {Octets{0}});
  // Two hashes of 20 octets make 40, cut to the 24 that the cipher takes.
  channel_.cipher_key = join({first, hmac_sha1(skeyid_e, {first})});
  channel_.cipher_key.resize(kCipherKeySize);
  // The vector for the first encrypted message is the first 8 of this hash's 20 octets.
  channel_.last_block = sha1({initiator_.public_value, responder_.public_value});
  channel_.last_block.resize(kBlockSize);
}

Octets MainMode::proof(bool of_initiator, base::Bytes identity) const {
  // Each end puts its own values first, so the two proofs differ even for equal identities. The
  // offer is the initiator's in both.
  const Octets ends = of_initiator ? join({initiator_.public_value, responder_.public_value,
                                           channel_.initiator, channel_.responder})
                                   : join({responder_.public_value, initiator_.public_value,
                                           channel_.responder, channel_.initiator});
  return hmac_sha1(skeyid_, {ends, offered_, identity});
}

/// Made late, so that a flood of first messages costs no exponentiation.
const KeyPair& MainMode::key_pair() {
  // Made once and then kept: the public value sent and the shared secret must come from the same
  // private exponent.
  if (!key_pair_) key_pair_.emplace(terms_.ike->group);
  return *key_pair_;
}

}  // namespace host::net::ipsec::ike
