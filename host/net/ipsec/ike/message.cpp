// ISAKMP messages (RFC 2408): the header, the chain of payloads, and proposals.
#include "host/net/ipsec/ike/message.h"

#include <set>

namespace host::net::ipsec::ike {
namespace {

// Turns datagrams into headers, payload chains and proposals, and back again. Nothing is kept
// between calls. The layers nest: a datagram's body is a chain of payloads, an SA payload holds a
// chain of proposals, and each proposal holds a chain of transforms, so the same chain reader and
// writer serve at every level. `choose` then compares a peer's parsed offers with this end's own.
// Input that does not fit gives an empty result.
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kPayloadHeaderSize = 4;
constexpr std::size_t kLongestMessage = 4096;
constexpr std::uint8_t kVersion1 = 0x10;
constexpr std::uint8_t kEncryptedFlag = 0x01;
constexpr std::uint32_t kIdentityOnly = 1;
constexpr std::uint16_t kShortForm = 0x8000;
constexpr std::uint8_t kIpv4Identity = 1;

template <class Enum>
constexpr std::uint8_t code(Enum value) {
  return static_cast<std::uint8_t>(value);
}

// The top bit of an attribute's type picks its form. Set, the value is the next two bytes; clear,
// a two-byte length comes first. So 80 0B 00 05 reads as type 11 with value 5.
std::optional<Offer> read_offer(base::Bytes body) {
  base::ByteReader in(body);
  Offer offer{in.u8(), in.u8()};
  for (in.skip(2); in.remaining() != 0;) {
    const std::uint16_t type = in.be16();
    const base::Bytes field = in.bytes((type & kShortForm) != 0 ? 2 : in.be16());
    // A longer value would lose its high bytes in the 32-bit shift below, so the whole offer is
    // refused.
    if (field.size() > sizeof(std::uint32_t)) return std::nullopt;
    std::uint32_t value = 0;
    for (const std::uint8_t byte : field) value = value << 8U | byte;
    offer.attributes.emplace_back(type & ~kShortForm, value);
  }
  return in.ok() ? std::optional(offer) : std::nullopt;
}

Octets write_offer(const Offer& offer) {
  // Eight bytes is the most an attribute takes; a value up to 65535 takes four. With one attribute
  // of 3600, 8 of the 12 bytes are used, and only the written part is returned.
  Octets body(4 + 8 * offer.attributes.size());
  base::ByteWriter out(body);
  out.u8(offer.number).u8(offer.transform).fill(2);
  for (const auto& [type, value] : offer.attributes) {
    if (value <= 0xFFFF) {
      out.be16(type | kShortForm).be16(value);
    } else {
      out.be16(type).be16(sizeof value).be32(value);
    }
  }
  return join({out.written()});
}

Proposal read_proposal(base::Bytes body) {
  base::ByteReader in(body);
  Proposal proposal{in.u8(), Protocol{in.u8()}};
  const std::size_t spi_size = in.u8();
  // The byte skipped is the count of transforms. The chain itself shows where they end.
  proposal.spi = join({in.skip(1).bytes(spi_size)});
  for (const Payload& payload : read_payloads(Kind::transform, in.rest())) {
    if (const auto offer = read_offer(payload.body)) proposal.offers.push_back(*offer);
  }
  return proposal;
}

Octets write_proposal(const Proposal& proposal) {
  Payloads offers;
  for (const Offer& offer : proposal.offers)
    offers.push_back({Kind::transform, write_offer(offer)});
  std::array<std::uint8_t, 4> fields{};
  base::ByteWriter out(fields);
  out.u8(proposal.number).u8(code(proposal.protocol)).u8(proposal.spi.size()).u8(offers.size());
  return join({fields, proposal.spi, write_payloads(offers)});
}

/// An offer's attributes, with the lifetimes set apart.
struct Substance {
  std::set<std::pair<std::uint16_t, std::uint32_t>> attributes;
  std::uint32_t lifetime = UINT32_MAX;

  // Comparing sets makes the order of the attributes, and repeats of one, irrelevant. A duration
  // counts only after a unit of seconds; otherwise the lifetime stays at its maximum, and the
  // other end's wins in `choose`.
  Substance(const Offer& offer, LifeAttributes life) {
    std::uint32_t unit = 0;
    for (const auto& [type, value] : offer.attributes) {
      if (type == life.unit) {
        unit = value;
      } else if (type != life.duration) {
        attributes.emplace(type, value);
      } else if (unit == kUnitSeconds && value != 0) {
        lifetime = value;
      }
    }
  }
};

}  // namespace

std::optional<Message> read_message(base::Bytes datagram) {
  base::ByteReader in(datagram);
  Message message;
  message.initiator = in.array<8>();
  message.responder = in.array<8>();
  message.first = Kind{in.u8()};
  const std::uint8_t version = in.u8();
  message.exchange = Exchange{in.u8()};
  message.encrypted = (in.u8() & kEncryptedFlag) != 0;
  message.id = in.be32();
  const std::size_t size = in.be32();
  message.body = in.rest();
  // The length field covers the header too, so it must equal the datagram's size exactly. A bare
  // header of 28 bytes is refused, as is an encrypted body that is not whole blocks.
  const bool sound = version == kVersion1 && size == datagram.size() && size <= kLongestMessage &&
                     !message.body.empty() &&
                     (!message.encrypted || message.body.size() % kBlockSize == 0);
  return sound ? std::optional(message) : std::nullopt;
}

Octets write_message(const Header& header, base::Bytes body) {
  Octets datagram(kHeaderSize + body.size());
  base::ByteWriter out(datagram);
  out.bytes(header.initiator).bytes(header.responder).u8(code(header.first)).u8(kVersion1);
  out.u8(code(header.exchange)).u8(header.encrypted ? kEncryptedFlag : 0).be32(header.id);
  out.be32(datagram.size()).bytes(body);
  return datagram;
}

Payloads read_payloads(Kind first, base::Bytes bytes) {
  base::ByteReader in(bytes);
  Payloads payloads;
  for (Kind kind = first; kind != Kind::none;) {
    const Kind next{in.u8()};
    const std::size_t size = in.skip(1).be16();
    // The size includes the payload's own four bytes, so 24 means a body of 20. Below 4 the
    // subtraction would wrap around. One bad size drops the payloads already read as well.
    if (size < kPayloadHeaderSize || size - kPayloadHeaderSize > in.remaining()) return {};
    payloads.push_back({kind, join({in.bytes(size - kPayloadHeaderSize)})});
    // Each header names the kind of the payload after it, not its own, so the kind is carried over
    // to the next turn.
    kind = next;
  }
  return payloads;
}

Octets write_payloads(std::span<const Payload> payloads) {
  Octets chain;
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    const Kind next = i + 1 < payloads.size() ? payloads[i + 1].kind : Kind::none;
    std::array<std::uint8_t, kPayloadHeaderSize> header{};
    base::ByteWriter(header).u8(code(next)).u8(0).be16(header.size() + payloads[i].body.size());
    chain = join({chain, header, payloads[i].body});
  }
  return chain;
}

// The result is a view into `payloads`, which must outlive it.
base::Bytes body_of(const Payloads& payloads, Kind kind) {
  const auto found = std::ranges::find(payloads, kind, &Payload::kind);
  return found == payloads.end() ? base::Bytes{} : found->body;
}

std::vector<Proposal> read_proposals(base::Bytes body) {
  base::ByteReader in(body);
  std::vector<Proposal> proposals;
  if (in.be32() != kIpsecDomain || in.be32() != kIdentityOnly) return proposals;
  for (const Payload& payload : read_payloads(Kind::proposal, in.rest())) {
    proposals.push_back(read_proposal(payload.body));
  }
  return proposals;
}

Octets write_proposals(const std::vector<Proposal>& proposals) {
  Payloads chain;
  for (const Proposal& one : proposals) chain.push_back({Kind::proposal, write_proposal(one)});
  return join({be32(kIpsecDomain), be32(kIdentityOnly), write_payloads(chain)});
}

std::optional<Choice> choose(const Proposal& proposal, const Offer& own, LifeAttributes life) {
  const Substance wanted(own, life);
  for (const Offer& offer : proposal.offers) {
    const Substance offered(offer, life);
    if (offer.transform == own.transform && offered.attributes == wanted.attributes) {
      // The peer's own offer is returned, so that the answer can repeat it as it was sent. If it
      // asks for 1800 seconds and this end for 3600, the lifetime is 1800.
      return Choice{offer, std::min(offered.lifetime, wanted.lifetime)};
    }
  }
  return std::nullopt;
}

Octets identity_of(base::Ipv4Address host) {
  // The three zero bytes after the type are the protocol and the port.
  return join({std::array<std::uint8_t, 4>{kIpv4Identity}, be32(host.value)});
}

}  // namespace host::net::ipsec::ike
