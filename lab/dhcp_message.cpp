// The BOOTP header and its options.
#include "lab/dhcp_message.h"

#include <algorithm>

namespace lab {
namespace {

using base::Ipv4Address;

constexpr std::uint32_t kCookie = 0x63825363;
constexpr std::uint16_t kBroadcastFlag = 0x8000;
constexpr std::uint8_t kPad = 0;
constexpr std::uint8_t kEnd = 255;
/// The rest of the hardware address field, and the server's name.
constexpr std::size_t kUnusedFields = 10 + 64;
constexpr std::size_t kFileField = 128;
// Everything before the options, with the cookie's four bytes: 236 + 4.
constexpr std::size_t kFixedPart = 240;

// The first option with the code wins. A missing one gives an empty reader, whose reads then fail.
// The reader looks into the message, which must outlive it.
base::ByteReader value_of(const DhcpMessage& message, std::uint8_t code) {
  for (const auto& [each, value] : message.options) {
    if (each == code) return base::ByteReader(value);
  }
  return base::ByteReader({});
}

}  // namespace

std::optional<DhcpMessage> DhcpMessage::read(base::Bytes bytes) {
  base::ByteReader reader(bytes);
  // Designated initialisers run in the order written, which is the order on the wire. Moving one
  // would shift every field after it.
  DhcpMessage message{.is_reply = reader.u8() == 2,
                      .xid = reader.skip(3).be32(),
                      .wants_broadcast = (reader.skip(2).be16() & kBroadcastFlag) != 0,
                      .ciaddr = Ipv4Address(reader.be32()),
                      .yiaddr = Ipv4Address(reader.be32()),
                      .siaddr = Ipv4Address(reader.be32()),
                      .chaddr = {reader.skip(4).array<6>()},
                      .file = std::string(reader.skip(kUnusedFields).text(kFileField))};
  if (reader.be32() != kCookie) return std::nullopt;
  for (std::uint8_t code = reader.u8(); reader.ok() && code != kEnd; code = reader.u8()) {
    // A pad is a single byte without a length, so reading one would swallow the next option's
    // code.
    if (code == kPad) continue;
    const base::Bytes value = reader.bytes(reader.u8());
    message.options.emplace_back(code, Value(value.begin(), value.end()));
  }
  // Options that run out before the end code leave the reader failed, so such a message is
  // refused.
  return reader.ok() ? std::optional(message) : std::nullopt;
}

DhcpMessage::Value DhcpMessage::bytes() const {
  // The fixed part has its full size from the start, because the writer points into it. Options
  // are appended only after its last write, as growing may move the storage.
  Value out(kFixedPart);
  base::ByteWriter writer(out);
  // After the direction come the hardware type for Ethernet, its address length of 6, and no hops.
  writer.u8(is_reply ? 2 : 1).u8(1).u8(6).u8(0).be32(xid);
  writer.be16(0).be16(wants_broadcast ? kBroadcastFlag : 0);
  writer.be32(ciaddr.value).be32(yiaddr.value).be32(siaddr.value).be32(0);
  writer.bytes(chaddr.bytes).fill(kUnusedFields).text(file, kFileField).be32(kCookie);
  for (const auto& [code, value] : options) {
    out.push_back(code);
    // One byte holds the length, so a value may have at most 255 bytes.
    out.push_back(static_cast<std::uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  }
  out.push_back(kEnd);
  return out;
}

DhcpMessage::Type DhcpMessage::type() const {
  return Type{value_of(*this, kType).u8()};
}

std::optional<Ipv4Address> DhcpMessage::address(std::uint8_t code) const {
  base::ByteReader reader = value_of(*this, code);
  // Read first, then ask whether it worked. A list of several addresses yields its first.
  const Ipv4Address value(reader.be32());
  return reader.ok() ? std::optional(value) : std::nullopt;
}

void DhcpMessage::set(std::uint8_t code, Value value) {
  remove(code);
  options.emplace_back(code, std::move(value));
}

void DhcpMessage::set_number(std::uint8_t code, std::uint32_t number) {
  // A number and an address are both four bytes, high byte first: 3600 becomes 00 00 0E 10.
  set_addresses(code, {Ipv4Address(number)});
}

void DhcpMessage::set_addresses(std::uint8_t code, const std::vector<Ipv4Address>& addresses) {
  Value value(4 * addresses.size());
  base::ByteWriter writer(value);
  for (const Ipv4Address each : addresses) writer.be32(each.value);
  set(code, std::move(value));
}

void DhcpMessage::set_text(std::uint8_t code, std::string_view text) {
  set(code, Value(text.begin(), text.end()));
}

void DhcpMessage::remove(std::uint8_t code) {
  std::erase_if(options, [code](const auto& option) { return option.first == code; });
}

}  // namespace lab
