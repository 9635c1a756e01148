// The signalling header.
#include "pform/application/signalling/message.h"

#include <algorithm>

namespace orv {
namespace {

constexpr std::uint16_t kMagic = 0x7E80;

struct Sender {
  std::uint8_t hdr_kind;
  std::uint8_t hdr_system;
};
constexpr Sender kKpSender{0x06, 0x10};
constexpr Sender kHxrWideSender{0x07, 0x8B};
constexpr Sender kHxrSender{0x02, 0x8B};
constexpr std::uint8_t kPhoneClass = 0x10;
constexpr std::uint8_t kPhoneCode = 0x11;

Sender sender_of(std::uint8_t family) {
  if (!kp_is_hxr()) return kKpSender;
  return family == FAMILY_WIDE ? kHxrWideSender : kHxrSender;
}

}  // namespace

std::optional<ServerMessage> ServerMessage::parse(base::Bytes datagram, base::Ipv4Address source) {
  base::ByteReader in(datagram);
  ServerMessage message;
  const std::uint16_t magic = in.be16();
  message.header_ = {.length = in.skip(2).be16(),
                     .hdr_class = in.skip(2).u8(),
                     .hdr_code = in.u8(),
                     .family = in.u8(),
                     .id = in.u8()};
  message.payload_ = in.rest();
  message.source_ = source;
  if (!in.ok() || magic != kMagic) return std::nullopt;
  return message;
}

base::Bytes ServerMessage::bytes(std::size_t offset, std::size_t count) const {
  base::ByteReader in = at(offset);
  return in.bytes(std::min(count, in.remaining()));
}

std::string_view ServerMessage::text(std::size_t offset, std::size_t width) const {
  const base::Bytes field = bytes(offset, width);
  return base::ByteReader(field).text(field.size());
}

PhoneMessage::PhoneMessage(std::uint8_t family, std::uint8_t id, std::size_t payload_bytes,
                           std::uint16_t wqn_port)
    : size_(kSignalHeaderBytes + std::min(payload_bytes, kMaxPayload)), id_(id) {
  const Sender sender = sender_of(family);
  base::ByteWriter out(buffer_);
  out.be16(kMagic).be16(wqn_port).be16(static_cast<std::uint16_t>(size_));
  out.u8(sender.hdr_kind).u8(sender.hdr_system).u8(kPhoneClass).u8(kPhoneCode);
  out.u8(family).u8(id);
}

base::ByteWriter PhoneMessage::payload() {
  return base::ByteWriter(base::MutableBytes(buffer_).first(size_).subspan(kSignalHeaderBytes));
}

void PhoneMessage::trace() const {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: [%20s]  ========> ", kp_message_name(FAMILY_WIDE, id_));
}

}  // namespace orv
