// Security associations: AH (RFC 4302) and ESP (RFC 4303) on the packets of one direction.
#pragma once

#include "host/net/ipsec/crypto.h"
#include "host/net/stack/ipv4_packet.h"

namespace host::net::ipsec {

inline constexpr std::uint8_t kProtocolEsp = 50;
inline constexpr std::uint8_t kProtocolAh = 51;

/// Each authenticates with HMAC-MD5-96.
enum class Transform { ah_md5, esp_3des_md5, esp_null_md5 };

/// By their numbers in IKE.
enum class Mode : std::uint16_t { tunnel = 1, transport = 2 };

/// The cipher's key, if there is one, and then the authentication key.
constexpr std::size_t key_size(Transform transform) {
  return (transform == Transform::esp_3des_md5 ? kCipherKeySize : 0) + kMd5KeySize;
}

/// Which of the last 64 sequence numbers have been seen.
class ReplayWindow {
 public:
  /// Marks the number. False when it was seen before, or is too old to tell.
  bool accept(std::uint32_t sequence);

 private:
  std::uint32_t highest_ = 0;
  std::uint64_t seen_ = 1;  // No packet has the number 0.
};

class Association {
 public:
  Association(Transform transform, std::uint32_t spi, Octets key)
      : transform_(transform), spi_(spi), key_(std::move(key)) {}

  [[nodiscard]] Transform transform() const { return transform_; }
  [[nodiscard]] std::uint32_t spi() const { return spi_; }

  /// Protects the data of a whole packet. Nothing once the sequence numbers have run out.
  std::optional<Octets> seal(const Ipv4Packet& packet);
  /// Undoes that. Nothing for a packet that is another's, altered or replayed.
  std::optional<Octets> open(const Ipv4Packet& packet);

 private:
  [[nodiscard]] Octets seal_ah(const Ipv4Packet& packet) const;
  [[nodiscard]] Octets seal_esp(const Ipv4Packet& packet) const;
  std::optional<Octets> open_ah(const Ipv4Packet& packet);
  std::optional<Octets> open_esp(const Ipv4Packet& packet);
  [[nodiscard]] Octets check_value(Parts parts) const;
  [[nodiscard]] bool has_cipher() const { return transform_ == Transform::esp_3des_md5; }
  [[nodiscard]] base::Bytes cipher_key() const { return base::Bytes(key_).first(kCipherKeySize); }

  Transform transform_;
  std::uint32_t spi_;
  Octets key_;
  std::uint32_t sequence_ = 0;
  ReplayWindow window_;
};

/// The associations that a packet passes together, the outermost first. In tunnel mode they share
/// one outer header, whose addresses are those of the packet inside.
struct Bundle {
  Mode mode = Mode::tunnel;
  std::vector<Association> inbound;
  std::vector<Association> outbound;

  std::optional<Octets> seal(const Ipv4Packet& packet);
  std::optional<Octets> open(const Ipv4Packet& packet);
};

}  // namespace host::net::ipsec
