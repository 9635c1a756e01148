// Reading and changing the two ends of a packet in place, with its checksums kept right.
#pragma once

#include <cstdint>
#include <optional>

#include "base/address.h"
#include "base/bytes.h"

namespace host::net::nat {

enum class Protocol : std::uint8_t { icmp = 1, tcp = 6, udp = 17 };
enum class End { source, destination };

/// A TCP, UDP or ICMP packet, or the start of one that an ICMP error quotes. The port of an ICMP
/// echo is its identifier at the end that asks, and 0 at the other.
class PacketView {
 public:
  /// Nothing for another protocol, a later fragment, or less than the header and 8 bytes.
  static std::optional<PacketView> of(base::MutableBytes bytes);

  [[nodiscard]] Protocol protocol() const { return protocol_; }
  [[nodiscard]] base::Endpoint end(End which) const;
  void set_end(End which, base::Endpoint to) const;

  /// All behind the IP header.
  [[nodiscard]] base::MutableBytes transport() const { return bytes_.subspan(header_size_); }
  [[nodiscard]] bool is_echo(End asker) const;
  [[nodiscard]] bool is_icmp_error() const;
  /// The packet that an ICMP error is about.
  [[nodiscard]] std::optional<PacketView> quoted() const;

  /// Replaces a field of the transport header.
  void set16(std::size_t offset, std::uint16_t value) const;
  void set32(std::size_t offset, std::uint32_t value) const;
  /// Returns false when the packet has no hop left.
  [[nodiscard]] bool count_hop() const;
  /// Computes the transport's checksum afresh, after a change to its data.
  void sum_again() const;
  /// Of a whole TCP or ICMP packet.
  [[nodiscard]] bool has_right_sum() const { return transport_sum() == 0; }

 private:
  PacketView(base::MutableBytes bytes, std::size_t header_size, Protocol protocol)
      : bytes_(bytes), header_size_(header_size), protocol_(protocol) {}

  [[nodiscard]] std::optional<std::size_t> port_offset(End which) const;
  [[nodiscard]] base::MutableBytes checksum_field() const;
  [[nodiscard]] std::uint16_t transport_sum() const;
  /// Called once the field holds `after`.
  void account_for(std::uint16_t before, std::uint16_t after) const;
  [[nodiscard]] bool is_all_zero_but_sum() const;
  void sum_header() const;

  base::MutableBytes bytes_;
  std::size_t header_size_;
  Protocol protocol_;
};

}  // namespace host::net::nat
