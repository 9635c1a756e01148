// Security associations: AH (RFC 4302) and ESP (RFC 4303) on the packets of one direction.
#include "host/net/ipsec/association.h"

#include <limits>
#include <numeric>

namespace host::net::ipsec {
namespace {

constexpr std::uint8_t kProtocolIpInIp = 4;
constexpr std::uint32_t kWindowSize = 64;
constexpr std::size_t kCheckSize = 12;
constexpr std::size_t kAhFieldsSize = 12;
/// In words, less two.
constexpr std::uint8_t kAhLength = (kAhFieldsSize + kCheckSize) / 4 - 2;
constexpr std::size_t kEspFieldsSize = 8;
constexpr std::size_t kTrailerSize = 2;
constexpr std::array<std::uint8_t, kCheckSize> kBlankCheck{};

Octets rewrap(Ipv4Packet header, std::uint8_t protocol, base::Bytes data) {
  header.protocol = protocol;
  return write_ipv4(header, data);
}

/// The IP header as AH covers it: what a router may change counts as zero.
Octets covered_header(const Ipv4Packet& packet, std::size_t data_size) {
  Octets header(kIpv4HeaderSize);
  base::ByteWriter out(header);
  out.be16(0x4500).be16(kIpv4HeaderSize + data_size).be16(packet.identification).fill(3);
  out.u8(kProtocolAh).fill(2).be32(packet.source.value).be32(packet.destination.value);
  return header;
}

}  // namespace

bool ReplayWindow::accept(std::uint32_t sequence) {
  if (sequence > highest_) {
    const std::uint32_t advance = sequence - highest_;
    seen_ = advance < kWindowSize ? seen_ << advance : 0;
    highest_ = sequence;
  }
  const std::uint32_t age = highest_ - sequence;
  if (age >= kWindowSize || (seen_ >> age & 1U) != 0) return false;
  seen_ |= std::uint64_t{1} << age;
  return true;
}

std::optional<Octets> Association::seal(const Ipv4Packet& packet) {
  if (sequence_ == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  ++sequence_;
  return transform_ == Transform::ah_md5 ? seal_ah(packet) : seal_esp(packet);
}

std::optional<Octets> Association::open(const Ipv4Packet& packet) {
  const bool is_ah = transform_ == Transform::ah_md5;
  if (packet.protocol != (is_ah ? kProtocolAh : kProtocolEsp)) return std::nullopt;
  return is_ah ? open_ah(packet) : open_esp(packet);
}

Octets Association::check_value(Parts parts) const {
  Octets code = hmac_md5(base::Bytes(key_).last(kMd5KeySize), parts);
  code.resize(kCheckSize);
  return code;
}

Octets Association::seal_ah(const Ipv4Packet& packet) const {
  std::array<std::uint8_t, kAhFieldsSize> fields{};
  base::ByteWriter(fields).u8(packet.protocol).u8(kAhLength).fill(2).be32(spi_).be32(sequence_);
  const Octets header = covered_header(packet, kAhFieldsSize + kCheckSize + packet.data().size());
  const Octets check = check_value({header, fields, kBlankCheck, packet.data()});
  return rewrap(packet, kProtocolAh, join({fields, check, packet.data()}));
}

std::optional<Octets> Association::open_ah(const Ipv4Packet& packet) {
  base::ByteReader in(packet.data());
  const std::uint8_t next_protocol = in.u8();
  const std::uint8_t length = in.u8();
  const std::uint32_t spi = in.skip(2).be32();
  const std::uint32_t sequence = in.be32();
  const base::Bytes check = in.bytes(kCheckSize);
  const base::Bytes data = in.rest();
  if (!in.ok() || length != kAhLength || spi != spi_ || packet.header_size != kIpv4HeaderSize) {
    return std::nullopt;
  }
  const Octets expected = check_value({covered_header(packet, packet.data().size()),
                                       packet.data().first(kAhFieldsSize), kBlankCheck, data});
  if (!same_secret(check, expected) || !window_.accept(sequence)) return std::nullopt;
  return rewrap(packet, next_protocol, data);
}

Octets Association::seal_esp(const Ipv4Packet& packet) const {
  const std::size_t unit = has_cipher() ? kBlockSize : 4;
  Octets padding((unit - (packet.data().size() + kTrailerSize) % unit) % unit);
  std::iota(padding.begin(), padding.end(), 1);
  const std::array trailer{static_cast<std::uint8_t>(padding.size()), packet.protocol};
  Octets body = join({packet.data(), padding, trailer});
  if (has_cipher()) {
    const Octets vector = random_octets(kBlockSize);
    body = join({vector, encrypt(cipher_key(), vector, body)});
  }
  const Octets covered = join({be32(spi_), be32(sequence_), body});
  return rewrap(packet, kProtocolEsp, join({covered, check_value({covered})}));
}

std::optional<Octets> Association::open_esp(const Ipv4Packet& packet) {
  base::ByteReader in(packet.data());
  const std::uint32_t spi = in.be32();
  const std::uint32_t sequence = in.be32();
  const base::Bytes vector = in.bytes(has_cipher() ? kBlockSize : 0);
  if (spi != spi_ || in.remaining() < kTrailerSize + kCheckSize) return std::nullopt;
  const base::Bytes body = in.bytes(in.remaining() - kCheckSize);
  if (has_cipher() && body.size() % kBlockSize != 0) return std::nullopt;
  const Octets expected = check_value({packet.data().first(kEspFieldsSize), vector, body});
  if (!same_secret(in.rest(), expected) || !window_.accept(sequence)) return std::nullopt;

  const Octets plain = has_cipher() ? decrypt(cipher_key(), vector, body) : join({body});
  const std::size_t padded_size = plain.size() - kTrailerSize;
  base::ByteReader trailer(base::Bytes(plain).last(kTrailerSize));
  const std::size_t padding = trailer.u8();
  if (padding > padded_size) return std::nullopt;
  return rewrap(packet, trailer.u8(), base::Bytes(plain).first(padded_size - padding));
}

std::optional<Octets> Bundle::seal(const Ipv4Packet& packet) {
  std::optional<Octets> bytes =
      mode == Mode::tunnel ? rewrap(packet, kProtocolIpInIp, packet.bytes) : join({packet.bytes});
  for (auto layer = outbound.rbegin(); bytes && layer != outbound.rend(); ++layer) {
    bytes = layer->seal(parse_ipv4(*bytes).value());
  }
  return bytes;
}

std::optional<Octets> Bundle::open(const Ipv4Packet& packet) {
  std::optional<Octets> bytes = join({packet.bytes});
  for (auto layer = inbound.begin(); bytes && layer != inbound.end(); ++layer) {
    bytes = layer->open(parse_ipv4(*bytes).value());
  }
  if (!bytes || mode == Mode::transport) return bytes;

  // A peer may speak only for itself.
  const Ipv4Packet outer = parse_ipv4(*bytes).value();
  const auto inner = parse_ipv4(outer.data());
  if (outer.protocol != kProtocolIpInIp || !inner || inner->source != outer.source ||
      inner->destination != outer.destination) {
    return std::nullopt;
  }
  return join({inner->bytes});
}

}  // namespace host::net::ipsec
