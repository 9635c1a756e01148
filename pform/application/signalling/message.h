// A signalling message: its 12-byte header, read and written, and its payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/address.h"
#include "base/bytes.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/signalling/message_ids.h"

namespace orv {

inline constexpr std::size_t kSignalHeaderBytes = 12;

struct kp_msg_header {
  std::uint16_t length = 0;    ///< Of the whole message, as its sender declares it.
  std::uint8_t hdr_class = 0;  ///< From an HXR server, this and the next can be an order.
  std::uint8_t hdr_code = 0;
  std::uint8_t family = 0;
  std::uint8_t id = 0;
};

/// A message from a server, whose payload fields are read by their offsets.
///
/// Servers differ in how much of a payload they send, so by the protocol a field that was left off
/// the end is zero, or empty. Where zero will not do, ask `holds` first.
class ServerMessage {
 public:
  /// Nothing for a datagram that is shorter than a header or has the wrong magic. The datagram must
  /// outlive the message.
  static std::optional<ServerMessage> parse(base::Bytes datagram, base::Ipv4Address source);

  [[nodiscard]] const kp_msg_header& header() const { return header_; }
  [[nodiscard]] base::Ipv4Address source() const { return source_; }
  [[nodiscard]] bool holds(std::size_t payload_bytes) const {
    return payload_.size() >= payload_bytes;
  }

  [[nodiscard]] std::uint8_t u8(std::size_t offset) const { return at(offset).u8(); }
  [[nodiscard]] std::uint16_t be16(std::size_t offset) const { return at(offset).be16(); }
  [[nodiscard]] base::Ipv4Address address(std::size_t offset) const {
    return base::Ipv4Address(at(offset).be32());
  }
  /// As many of the `count` bytes as were sent.
  [[nodiscard]] base::Bytes bytes(std::size_t offset, std::size_t count) const;
  /// The same, up to the first NUL.
  [[nodiscard]] std::string_view text(std::size_t offset, std::size_t width) const;

 private:
  ServerMessage() = default;
  [[nodiscard]] base::ByteReader at(std::size_t offset) const {
    return base::ByteReader(payload_).seek(offset);
  }

  kp_msg_header header_;
  base::Bytes payload_;
  base::Ipv4Address source_;
};

/// A message to send, framed in the dialect in use. It is small enough for any task's stack.
class PhoneMessage {
 public:
  static constexpr std::size_t kMaxPayload = 1216;

  PhoneMessage(std::uint8_t family, std::uint8_t id, std::size_t payload_bytes,
               std::uint16_t wqn_port = kp_mcb.wqn_port);

  /// Writes from the start of the payload. What is not written stays zero.
  [[nodiscard]] base::ByteWriter payload();
  [[nodiscard]] base::Bytes bytes() const { return base::Bytes(buffer_).first(size_); }
  /// Traces the message's name, as one that is about to leave.
  void trace() const;

 private:
  std::array<std::uint8_t, kSignalHeaderBytes + kMaxPayload> buffer_{};
  std::size_t size_;
  std::uint8_t id_;
};

}  // namespace orv
