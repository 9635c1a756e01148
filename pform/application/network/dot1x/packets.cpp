// The layouts of EAPOL and EAP.
#include "pform/application/network/dot1x/packets.h"

namespace orv {
namespace {

constexpr std::uint8_t kEapolVersion = 1;
constexpr std::size_t kEapHeaderSize = 4;
/// Data up to this long may be a short body in a padded frame.
constexpr std::size_t kLongestPaddedData = 46;

}  // namespace

std::optional<EapolFrame> read_eapol(base::Bytes frame) {
  base::ByteReader in(frame);
  const base::MacAddress source{in.skip(6).array<6>()};
  const std::uint16_t ether_type = in.be16();
  const EapolType type{in.skip(1).u8()};  // Every version is taken.
  const std::size_t length = in.be16();
  if (!in.ok() || ether_type != kEapolEtherType || type > EapolType::alert) return std::nullopt;
  if (type == EapolType::start || type == EapolType::logoff) return EapolFrame{source, type, {}};
  if (in.remaining() > std::max(length, kLongestPaddedData)) return std::nullopt;
  const base::Bytes body = in.bytes(length);
  if (!in.ok()) return std::nullopt;
  return EapolFrame{source, type, body};
}

void write_eapol(base::ByteWriter& out, const EapolFrame& frame) {
  out.bytes(dot1xPaeMacAddress.bytes).bytes(frame.source.bytes).be16(kEapolEtherType);
  out.u8(kEapolVersion).u8(static_cast<std::uint8_t>(frame.type));
  out.be16(static_cast<std::uint16_t>(frame.body.size())).bytes(frame.body);
}

std::optional<EapPacket> read_eap(base::Bytes body) {
  base::ByteReader header(body);
  EapPacket packet{EapCode{header.u8()}, header.u8()};
  const std::size_t length = header.be16();
  if (length < kEapHeaderSize || length > body.size()) return std::nullopt;
  if (packet.code != EapCode::request && packet.code != EapCode::response) return packet;

  base::ByteReader in(body.first(length));
  packet.type = EapType{in.skip(kEapHeaderSize).u8()};
  packet.data = in.rest();
  if (!in.ok()) return std::nullopt;
  return packet;
}

void write_eap(base::ByteWriter& out, const EapPacket& packet) {
  out.u8(static_cast<std::uint8_t>(packet.code)).u8(packet.identifier);
  out.be16(static_cast<std::uint16_t>(kEapOverhead + packet.data.size()));
  out.u8(static_cast<std::uint8_t>(packet.type)).bytes(packet.data);
}

}  // namespace orv
