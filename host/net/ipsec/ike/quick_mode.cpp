// Quick Mode without forward secrecy (RFC 2409, 5.5), at either end.
#include "host/net/ipsec/ike/quick_mode.h"

namespace host::net::ipsec::ike {
namespace {

// Agrees on a pair of associations for each transform of the suite, in three messages under a
// channel's protection. The initiator goes from `begin` to `take_reply` and is then done; the
// responder goes through `take_request` and `take_confirmation`. Both reach terms through `agree`
// and record them with `settle`, while `vector_` links the encryption of one message to the next.
// The SPIs are kept in the order of the suite's transforms, which `bundle` relies on when it
// derives the keys.
enum Attribute : std::uint16_t { kEncapsulation = 4, kAuthentication = 5 };
constexpr LifeAttributes kLife{1, 2};
constexpr std::uint32_t kHmacMd5 = 1;
/// In the order of `Transform`.
constexpr std::array<std::uint8_t, 3> kTransformIds{2, 3, 11};

Offer own_offer(Transform transform, const Suite& suite) {
  // The unit must stand before the duration, since `choose` reads them in order. `at` throws for a
  // transform that has no entry in the table.
  return {.transform = kTransformIds.at(static_cast<std::size_t>(transform)),
          .attributes = {{kLife.unit, kUnitSeconds},
                         {kLife.duration, suite.hard_lifetime.count()},
                         {kEncapsulation, static_cast<std::uint32_t>(suite.mode)},
                         {kAuthentication, kHmacMd5}}};
}

/// Without identities, an exchange is for the two ends themselves.
bool is_between(const Payloads& payloads, base::Ipv4Address initiator,
                base::Ipv4Address responder) {
  std::vector<Octets> named;
  for (const Payload& payload : payloads) {
    if (payload.kind == Kind::identity) named.push_back(payload.body);
  }
  // Order matters: the initiator's identity comes first. A single identity, or the two swapped, is
  // refused.
  return named.empty() || named == std::vector{identity_of(initiator), identity_of(responder)};
}

}  // namespace

Octets QuickMode::begin() {
  step_ = Step::reply;
  id_ = random_identifier();
  vector_ = channel_.first_vector(id_);
  initiator_nonce_ = random_octets(kNonceSize);
  std::vector<Proposal> proposals;
  for (const Transform transform : terms_.suite.transforms) {
    // All share number 1, which asks for them together and not as alternatives. The SPIs are
    // filled in by `own_proposals`.
    proposals.push_back({1, protocol_of(transform), {}, {own_offer(transform, terms_.suite)}});
  }
  return channel_.seal_hashed(Exchange::quick_mode, id_, {be32(id_)},
                              {{Kind::sa, own_proposals(proposals)},
                               {Kind::nonce, initiator_nonce_},
                               {Kind::identity, identity_of(terms_.local)},
                               {Kind::identity, identity_of(terms_.peer)}},
                              vector_);
}

std::optional<Octets> QuickMode::take(const Message& message) {
  if (message.exchange != Exchange::quick_mode || !channel_.carries(message)) return std::nullopt;
  // This comes before the check of the id, because the responder learns the id only from the
  // request.
  if (step_ == Step::request) return take_request(message);
  if (is_done() || message.id != id_) return std::nullopt;
  return step_ == Step::reply ? take_reply(message) : take_confirmation(message);
}

std::optional<Octets> QuickMode::take_request(const Message& message) {
  const auto request =
      channel_.open_hashed(message, {be32(message.id)}, channel_.first_vector(message.id));
  // Here the peer is the initiator. Until this and `agree` have passed, no member is changed, so a
  // refused request leaves the exchange as it was.
  if (!request || !is_between(*request, terms_.peer, terms_.local)) return std::nullopt;
  const auto agreement = agree(*request);
  if (!agreement) return std::nullopt;

  // The peer's SPIs and the last block of its message must be recorded before the reply is sealed,
  // which continues from that block.
  settle(*agreement, message);
  step_ = Step::confirmation;
  id_ = message.id;
  initiator_nonce_ = join({body_of(*request, Kind::nonce)});
  responder_nonce_ = random_octets(kNonceSize);
  Payloads reply{{Kind::sa, own_proposals(agreement->proposals)}, {Kind::nonce, responder_nonce_}};
  // The identities go back as they came, in the same order, or not at all if the request had none.
  std::ranges::copy_if(*request, std::back_inserter(reply),
                       [](const Payload& payload) { return payload.kind == Kind::identity; });
  return channel_.seal_hashed(Exchange::quick_mode, id_, {be32(id_), initiator_nonce_}, reply,
                              vector_);
}

std::optional<Octets> QuickMode::take_reply(const Message& message) {
  const auto reply = channel_.open_hashed(message, {be32(id_), initiator_nonce_}, vector_);
  if (!reply || !is_between(*reply, terms_.local, terms_.peer)) return std::nullopt;
  const auto agreement = agree(*reply);
  if (!agreement) return std::nullopt;

  settle(*agreement, message);
  step_ = Step::done;
  // Both nonces must be in place before `confirmation_context` joins them.
  responder_nonce_ = join({body_of(*reply, Kind::nonce)});
  return channel_.seal_hashed(Exchange::quick_mode, id_, {confirmation_context()}, {}, vector_);
}

std::optional<Octets> QuickMode::take_confirmation(const Message& message) {
  if (!channel_.open_hashed(message, {confirmation_context()}, vector_)) return std::nullopt;
  step_ = Step::done;
  // Empty, unlike `nullopt`, means that the message was accepted and needs no answer.
  return Octets{};
}

/// Only the whole suite will do: a part of it would be less protection than the policy asks for.
std::optional<QuickMode::Agreement> QuickMode::agree(const Payloads& payloads) const {
  if (!is_nonce(body_of(payloads, Kind::nonce))) return std::nullopt;
  const Suite& suite = terms_.suite;
  const std::vector<Proposal> all = read_proposals(body_of(payloads, Kind::sa));
  for (const Proposal& leader : all) {
    Agreement agreement{{}, suite.hard_lifetime};
    for (const Transform transform : suite.transforms) {
      const auto found = std::ranges::find_if(all, [&](const Proposal& one) {
        return one.number == leader.number && one.protocol == protocol_of(transform);
      });
      // `settle` reads each SPI as 32 bits, so no other size will do.
      if (found == all.end() || found->spi.size() != sizeof(std::uint32_t)) break;
      const auto choice = choose(*found, own_offer(transform, suite), kLife);
      if (!choice) break;
      agreement.proposals.push_back({found->number, found->protocol, found->spi, {choice->offer}});
      agreement.lifetime = std::min(agreement.lifetime, seconds(choice->lifetime));
    }
    // The count refuses a group with extra members. For a suite of two transforms, a number shared
    // by three proposals fails even if two of them match.
    const std::size_t together = std::ranges::count(all, leader.number, &Proposal::number);
    if (agreement.proposals.size() == together && together == suite.transforms.size()) {
      return agreement;
    }
  }
  return std::nullopt;
}

void QuickMode::settle(const Agreement& agreement, const Message& message) {
  for (const Proposal& proposal : agreement.proposals) {
    peer_spis_.push_back(base::ByteReader(proposal.spi).be32());
  }
  lifetime_ = agreement.lifetime;
  vector_ = last_block_of(message.body);
}

/// The body of an SA payload, with a new SPI in each proposal.
Octets QuickMode::own_proposals(std::vector<Proposal> proposals) {
  for (Proposal& proposal : proposals) {
    // Each SPI is also recorded in `own_spis_`, in the order of the proposals.
    proposal.spi = join({be32(own_spis_.emplace_back(random_identifier()))});
  }
  return write_proposals(proposals);
}

Octets QuickMode::confirmation_context() const {
  // The first part is a single zero byte. The nonces go by role, not by end, so both ends build
  // the same bytes.
  return join({Octets{0}, be32(id_), initiator_nonce_, responder_nonce_});
}

Association QuickMode::association(Transform transform, std::uint32_t spi) const {
  // The SPI is that of the receiving end. One end's inbound key is thus the other's outbound key,
  // and the two directions differ.
  const Octets seed = join({std::array{static_cast<std::uint8_t>(protocol_of(transform))},
                            be32(spi), initiator_nonce_, responder_nonce_});
  Octets key;
  // Each block is made from the one before, the first from an empty one. SHA-1 gives 20 bytes at a
  // time, so a key of 24 would take two blocks, cut from 40.
  for (Octets block; key.size() < key_size(transform); key = join({key, block})) {
    block = hmac_sha1(channel_.derivation_key, {block, seed});
  }
  key.resize(key_size(transform));
  return {transform, spi, key};
}

Bundle QuickMode::bundle() const {
  Bundle bundle{terms_.suite.mode};
  // After `begin` alone there are own SPIs but none of the peer's, so the shared index holds only
  // once terms are settled.
  for (std::size_t i = 0; i < own_spis_.size(); ++i) {
    bundle.inbound.push_back(association(terms_.suite.transforms[i], own_spis_[i]));
    bundle.outbound.push_back(association(terms_.suite.transforms[i], peer_spis_[i]));
  }
  return bundle;
}

}  // namespace host::net::ipsec::ike
