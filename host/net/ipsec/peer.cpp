// The protected traffic with one peer.
#include "host/net/ipsec/peer.h"

#include "base/checksum.h"

namespace host::net::ipsec {
namespace {

// Carries one peer's traffic between plain packets and sealed ones. Outgoing packets are made
// whole, queued, and sealed by advance() as soon as there are keys; incoming ones are made whole
// and then either fed to the negotiator or opened with the bundles at hand. Keys come from the
// negotiator or are set by hand, and bundles() joins both sources for the two directions.
constexpr std::size_t kMostWaiting = 4;
constexpr std::size_t kUdpHeaderSize = 8;
constexpr std::uint8_t kTimeToLive = 64;

/// It is 0 over a segment that holds its own.
std::uint16_t udp_checksum(const Ipv4Packet& header, base::Bytes segment) {
  // The pseudo-header has protocol and length in 16 bits each. Widening them to 32 adds only zero
  // halves, which leave the sum as it was.
  return base::internet_checksum(join({be32(header.source.value), be32(header.destination.value),
                                       be32(kProtocolUdp), be32(segment.size()), segment}));
}

}  // namespace

Peer::Peer(Terms terms, Wire wire) : terms_(std::move(terms)), wire_(std::move(wire)) {
  // The callback holds `this`, so a Peer must stay where it was built.
  if (terms_.ike) negotiator_.emplace(terms_, [this](base::Bytes sent) { send_ike(sent); });
}

void Peer::send(const Ipv4Packet& packet, Time now) {
  auto whole = outgoing_.add(packet);
  if (!whole) return;
  // The fifth packet to wait pushes out the oldest.
  if (waiting_.size() == kMostWaiting) waiting_.pop_front();
  waiting_.push_back(std::move(*whole));
  if (negotiator_) negotiator_->note_demand();
  advance(now);
}

std::optional<Octets> Peer::receive(const Ipv4Packet& packet, Time now) {
  const auto bytes = incoming_.add(packet);
  if (!bytes) return std::nullopt;
  const Ipv4Packet whole = parse_ipv4(*bytes).value();
  if (whole.protocol == kProtocolUdp) {
    receive_ike(whole, now);
    return std::nullopt;
  }
  // Brings the negotiator up to date first, so that the bundles tried below are those usable at
  // `now`.
  advance(now);
  for (Bundle* bundle : bundles()) {
    if (auto inside = bundle->open(whole)) {
      ++counts_.received;
      return inside;
    }
  }
  ++counts_.refused;
  return std::nullopt;
}

void Peer::advance(Time now) {
  if (negotiator_) negotiator_->advance(now);
  // Keys are looked up afresh for each packet and the first bundle seals. A packet that cannot be
  // sealed is dropped uncounted, so it does not block the queue.
  for (; !waiting_.empty() && has_keys(); waiting_.pop_front()) {
    if (const auto sealed = bundles().front()->seal(parse_ipv4(waiting_.front()).value())) {
      ++counts_.sent;
      wire_(*sealed);
    }
  }
}

std::optional<Time> Peer::next_due() const {
  return negotiator_ ? negotiator_->next_due() : std::nullopt;
}

void Peer::take_leave() {
  if (negotiator_) negotiator_->take_leave();
}

// Manual keys go ahead of negotiated ones. The pointers lead into members, so use them before the
// keys can change.
std::vector<Bundle*> Peer::bundles() {
  std::vector<Bundle*> usable;
  if (manual_keys_) usable.push_back(&*manual_keys_);
  if (!negotiator_) return usable;
  for (auto& keys : negotiator_->keys()) usable.push_back(&keys.bundle);
  return usable;
}

void Peer::send_ike(base::Bytes datagram) {
  const Ipv4Packet header{.identification = static_cast<std::uint16_t>(random_identifier()),
                          .ttl = kTimeToLive,
                          .protocol = kProtocolUdp,
                          .source = terms_.local,
                          .destination = terms_.peer};
  Octets segment(kUdpHeaderSize + datagram.size());
  base::ByteWriter out(segment);
  base::ByteWriter checksum(out.be16(ike::kPort).be16(ike::kPort).be16(segment.size()).reserve(2));
  out.bytes(datagram);
  // Written last, since it covers the datagram and must be summed while its own field is still 0.
  checksum.be16(udp_checksum(header, segment));
  wire_(write_ipv4(header, segment));
}

void Peer::receive_ike(const Ipv4Packet& packet, Time now) {
  base::ByteReader in(packet.data());
  // A field of 0 means that the sender computed no checksum, which UDP over IPv4 allows.
  const bool has_checksum = in.skip(kUdpHeaderSize - 2).be16() != 0;
  if (!negotiator_ || (has_checksum && udp_checksum(packet, packet.data()) != 0)) return;
  negotiator_->receive(in.rest(), now);
  // The message may have completed the keys, and then the waiting packets leave at once.
  advance(now);
}

}  // namespace host::net::ipsec
