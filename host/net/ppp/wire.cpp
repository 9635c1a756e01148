// Reading and writing PPPoE frames, their tags, control packets and their options.
#include "host/net/ppp/wire.h"

namespace host::ppp {
namespace {

constexpr std::uint8_t kVersionAndType = 0x11;
constexpr std::size_t kFrameHeaderSize = 20;
constexpr std::size_t kControlHeaderSize = 4;
constexpr std::size_t kOptionHeaderSize = 2;

constexpr std::uint16_t ether_type_of(PppoeFrame::Code code) {
  return code == PppoeFrame::Code::session_data ? kEtherTypeSession : kEtherTypeDiscovery;
}

}  // namespace

std::optional<PppoeFrame> PppoeFrame::parse(base::Bytes frame) {
  base::ByteReader in(frame);
  PppoeFrame parsed{.destination{in.array<6>()}, .source{in.array<6>()}};
  const std::uint16_t ether_type = in.be16();
  const std::uint8_t version_and_type = in.u8();
  parsed.code = Code{in.u8()};
  parsed.session = in.be16();
  parsed.payload = in.bytes(in.be16());
  const bool sound =
      in.ok() && version_and_type == kVersionAndType && ether_type == ether_type_of(parsed.code);
  return sound ? std::optional(parsed) : std::nullopt;
}

Buffer PppoeFrame::bytes() const {
  Buffer frame(kFrameHeaderSize + payload.size());
  base::ByteWriter out(frame);
  out.bytes(destination.bytes).bytes(source.bytes).be16(ether_type_of(code));
  out.u8(kVersionAndType).u8(static_cast<std::uint8_t>(code)).be16(session);
  out.be16(static_cast<std::uint16_t>(payload.size())).bytes(payload);
  return frame;
}

std::optional<std::vector<Tag>> Tag::parse_all(base::Bytes payload) {
  std::vector<Tag> tags;
  base::ByteReader in(payload);
  while (in.remaining() != 0) {
    const Tag tag{Type{in.be16()}, in.bytes(in.be16())};
    if (tag.type == Type::end_of_list) break;
    tags.push_back(tag);
  }
  return in.ok() ? std::optional(std::move(tags)) : std::nullopt;
}

void Tag::append_to(Buffer& payload) const {
  append(payload, be16(static_cast<std::uint16_t>(type)));
  append(payload, be16(static_cast<std::uint16_t>(value.size())));
  append(payload, value);
}

std::optional<ControlPacket> ControlPacket::parse(base::Bytes bytes) {
  base::ByteReader in(bytes);
  ControlPacket packet{.code = in.u8(), .id = in.u8()};
  const std::size_t size = in.be16();
  if (size < kControlHeaderSize) return std::nullopt;
  packet.data = in.bytes(size - kControlHeaderSize);
  return in.ok() ? std::optional(packet) : std::nullopt;
}

Buffer ControlPacket::bytes() const {
  Buffer packet(kControlHeaderSize + data.size());
  base::ByteWriter out(packet);
  out.u8(code).u8(id).be16(static_cast<std::uint16_t>(packet.size())).bytes(data);
  return packet;
}

std::optional<std::vector<Option>> Option::parse_all(base::Bytes data) {
  std::vector<Option> options;
  base::ByteReader in(data);
  while (in.remaining() != 0) {
    const std::uint8_t type = in.u8();
    const std::size_t size = in.u8();
    if (size < kOptionHeaderSize) return std::nullopt;
    options.push_back({type, in.bytes(size - kOptionHeaderSize)});
  }
  return in.ok() ? std::optional(std::move(options)) : std::nullopt;
}

void Option::append_to(Buffer& data) const {
  data.push_back(type);
  data.push_back(static_cast<std::uint8_t>(kOptionHeaderSize + value.size()));
  append(data, value);
}

std::optional<std::uint16_t> Option::as_be16() const {
  return value.size() == 2 ? std::optional(base::ByteReader(value).be16()) : std::nullopt;
}

std::optional<std::uint32_t> Option::as_be32() const {
  return value.size() == 4 ? std::optional(base::ByteReader(value).be32()) : std::nullopt;
}

Buffer be16(std::uint16_t value) {
  Buffer bytes(2);
  base::ByteWriter(bytes).be16(value);
  return bytes;
}

Buffer be32(std::uint32_t value) {
  Buffer bytes(4);
  base::ByteWriter(bytes).be32(value);
  return bytes;
}

void append(Buffer& buffer, base::Bytes more) {
  buffer.insert(buffer.end(), more.begin(), more.end());
}

}  // namespace host::ppp
