// IKE, and the packets that it protects.
#include "host/net/ipsec/peer.h"
#include "tests/fuzz/target.h"

namespace tests::fuzz {
namespace {

using namespace std::chrono_literals;
using namespace host::net;
using namespace host::net::ipsec;

constexpr base::Ipv4Address kOwn{10, 0, 0, 1};
constexpr base::Ipv4Address kFar{10, 0, 0, 2};

Terms terms_between(base::Ipv4Address local, base::Ipv4Address peer) {
  return {local, peer, {{Transform::ah_md5, Transform::esp_3des_md5}}, IkeTerms{.key = {1, 2, 3}}};
}

/// Each piece is a message of Main Mode from someone who has no key. The responder's cookie is put
/// right.
class IkeStranger : public Target {
  bool try_input(base::Bytes input) override {
    host::seed_random(1);
    const Terms terms = terms_between(kOwn, kFar);
    ike::Cookie cookie{};
    bool has_sent_keys = false;
    ike::Negotiator own(terms, [&](base::Bytes datagram) {
      const ike::Message message = ike::read_message(datagram).value();
      cookie = message.responder;
      has_sent_keys = has_sent_keys || message.first == ike::Kind::key_exchange;
    });
    for (Piece& message : pieces_of(input)) {
      base::ByteWriter out(message);
      out.reserve(cookie.size());
      out.bytes(cookie);
      own.receive(message, {});
    }
    own.advance(1s);
    return has_sent_keys;
  }
};

/// The far end knows the key and has been through Main Mode. Each piece is the kind of a first
/// payload and a chain of them, which is then hashed and encrypted: as Quick Mode's first message,
/// and as an informational one.
class IkePeer : public Target {
 public:
  IkePeer() {
    host::seed_random(1);
    ike::MainMode far(far_terms_);
    for (Octets message = far.begin(); !far.is_done();) {
      own_.receive(message, {});
      message = far.take(ike::read_message(answer_).value()).value();
    }
    channel_ = far.channel();
  }

 private:
  bool try_input(base::Bytes input) override {
    host::seed_random(2);
    ike::Negotiator own = own_;
    answer_.clear();
    std::uint32_t id = 0;
    for (const Piece& piece : pieces_of(input)) {
      base::ByteReader in(piece);
      const ike::Kind first{in.u8()};
      const ike::Payloads payloads = ike::read_payloads(first, in.rest());
      for (const auto exchange : {ike::Exchange::quick_mode, ike::Exchange::informational}) {
        Octets vector = channel_.first_vector(++id);
        own.receive(channel_.seal_hashed(exchange, id, {be32(id)}, payloads, vector), {});
      }
    }
    const bool has_answered = !answer_.empty();
    own.advance(1s);
    return has_answered;
  }

  const Terms own_terms_ = terms_between(kOwn, kFar);
  const Terms far_terms_ = terms_between(kFar, kOwn);
  Octets answer_;
  ike::Negotiator own_{own_terms_, [this](base::Bytes sent) { answer_ = join({sent}); }};
  ike::Channel channel_;
};

/// Each piece is a protocol, the header's word of flags and offset, and the data of a packet. It
/// arrives as it is, and again under genuine AH and ESP.
class Protected : public Target {
  bool try_input(base::Bytes input) override {
    Peer own({kOwn, kFar}, [](base::Bytes) {});
    own.set_manual_keys(keys());
    Bundle far = keys();
    bool has_opened = false;
    for (const Piece& piece : pieces_of(input)) {
      base::ByteReader in(piece);
      Ipv4Packet header{.ttl = 64, .protocol = in.u8(), .source = kFar, .destination = kOwn};
      const std::uint16_t place = in.be16();
      header.more_fragments = (place & 0x2000U) != 0;
      header.fragment_offset = 8 * std::size_t{place & 0x1FFFU};
      const Octets bytes = write_ipv4(header, in.rest());
      const auto packet = parse_ipv4(bytes);
      if (!packet) continue;
      has_opened = own.receive(*packet, {}) || has_opened;
      if (packet->is_fragment) continue;
      const Octets sealed = far.seal(*packet).value();
      own.receive(parse_ipv4(sealed).value(), {});
    }
    return has_opened;
  }

  static Bundle keys() {
    const std::vector<Association> both{
        {Transform::ah_md5, 0x100, Octets(key_size(Transform::ah_md5), 1)},
        {Transform::esp_3des_md5, 0x200, Octets(key_size(Transform::esp_3des_md5), 2)}};
    return {Mode::tunnel, both, both};
  }
};

const Listed<IkeStranger> kStranger("ike_main_mode");
const Listed<IkePeer> kPeer("ike_quick_mode");
const Listed<Protected> kProtected("ah_esp");

}  // namespace
}  // namespace tests::fuzz
