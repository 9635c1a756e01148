// The hashes, the cipher and the groups of IPsec, all of them OpenSSL's.
#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace host::net::ipsec {

using Octets = std::vector<std::uint8_t>;
using Parts = std::initializer_list<base::Bytes>;

Octets join(Parts parts);

inline std::array<std::uint8_t, 4> be32(std::uint32_t value) {
  std::array<std::uint8_t, 4> bytes{};
  base::ByteWriter(bytes).be32(value);
  return bytes;
}

/// Whether the library offers all that is below.
bool has_algorithms();

inline constexpr std::size_t kMd5KeySize = 16;
Octets hmac_md5(base::Bytes key, Parts parts);
Octets hmac_sha1(base::Bytes key, Parts parts);
Octets sha1(Parts parts);
/// Takes the same time wherever the two differ.
bool same_secret(base::Bytes a, base::Bytes b);

/// Triple DES in CBC mode. The vector is one block, and the data whole blocks.
inline constexpr std::size_t kCipherKeySize = 24;
inline constexpr std::size_t kBlockSize = 8;
Octets encrypt(base::Bytes key, base::Bytes vector, base::Bytes plain);
Octets decrypt(base::Bytes key, base::Bytes vector, base::Bytes cipher);

Octets random_octets(std::size_t count);
/// Above 255, so that it can be an SPI or a message's identifier.
std::uint32_t random_identifier();

/// By their numbers in IKE.
enum class Group : std::uint16_t { modp768 = 1, modp1024 = 2 };

/// One end of a Diffie-Hellman exchange.
class KeyPair {
 public:
  explicit KeyPair(Group group);

  [[nodiscard]] const Octets& public_value() const { return public_; }
  /// Nothing when the other end's value has the wrong size, or would give the secret away.
  [[nodiscard]] std::optional<Octets> shared_secret(base::Bytes other) const;

 private:
  Group group_;
  Octets private_;
  Octets public_;
};

}  // namespace host::net::ipsec
