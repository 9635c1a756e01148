// The hashes, the cipher and the groups of IPsec, all of them OpenSSL's.
#include "host/net/ipsec/crypto.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

#include "host/kernel/simulation.h"
#include "port/random.h"

namespace host::net::ipsec {
namespace {

constexpr std::size_t kExponentSize = 32;
constexpr std::array<std::uint8_t, 1> kGenerator{2};

// The release function is part of the type, so the pointer carries no deleter of its own.
// `BN_clear_free` also wipes a number before its memory goes back.
template <class T, auto release>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(release), release>>;
using Number = Owned<BIGNUM, BN_clear_free>;

/// Looked up once: that costs more than protecting a packet does.
struct Algorithms {
  // A failed fetch leaves a null pointer here, which `has_algorithms` reports.
  const EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  const EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  const EVP_CIPHER* des3 = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
};

// The fetch happens on the first call, whichever function makes it; initialization of a local
// static is safe between threads.
const Algorithms& algorithms() {
  static const Algorithms fetched;
  return fetched;
}

/// To go on would be to send what was not protected.
void require(bool done) {
  if (!done) panic("the cryptographic library failed");
}

Octets hmac(const EVP_MD* hash, base::Bytes key, Parts parts) {
  // The one-shot HMAC call takes a single buffer, so the parts are laid end to end first.
  const Octets data = join(parts);
  Octets code(EVP_MD_get_size(hash));
  require(HMAC(hash, key.data(), static_cast<int>(key.size()), data.data(), data.size(),
               code.data(), nullptr) != nullptr);
  return code;
}

Octets cbc(base::Bytes key, base::Bytes vector, base::Bytes data, bool encrypting) {
  const Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> context(EVP_CIPHER_CTX_new());
  Octets result(data.size());
  const int size = static_cast<int>(data.size());
  int done = 0;
  // The sizes of key and vector are checked before OpenSSL sees the pointers, because it takes no
  // lengths for them. With padding off, the output is as long as the input and no final call is
  // needed. A partial block is held back, so `done` falls short: 20 octets would yield 16, and end
  // in a panic.
  require(context && key.size() == kCipherKeySize && vector.size() == kBlockSize &&
          EVP_CipherInit_ex2(context.get(), algorithms().des3, key.data(), vector.data(),
                             encrypting ? 1 : 0, nullptr) == 1 &&
          EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
          EVP_CipherUpdate(context.get(), result.data(), &done, data.data(), size) == 1 &&
          done == size);
  return result;
}

// Takes ownership, and turns a failed allocation into a panic.
Number held(BIGNUM* made) {
  require(made != nullptr);
  return Number(made);
}

Number number(base::Bytes bytes) {
  return held(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

// With a null argument OpenSSL allocates a new number, so the caller owns the result and may
// change it.
Number prime_of(Group group) {
  return held(group == Group::modp768 ? BN_get_rfc2409_prime_768(nullptr)
                                      : BN_get_rfc2409_prime_1024(nullptr));
}

/// As wide as the prime, which is how IKE both sends and hashes it.
Octets power(Group group, base::Bytes root, base::Bytes exponent) {
  const Owned<BN_CTX, BN_CTX_free> context(BN_CTX_new());
  const Number prime = prime_of(group);
  const Number result = held(BN_new());
  // 96 octets for the 768-bit group and 128 for the 1024-bit one. A smaller result gets leading
  // zeros from `BN_bn2binpad`.
  Octets bytes(BN_num_bytes(prime.get()));
  require(context &&
          BN_mod_exp_mont_consttime(result.get(), number(root).get(), number(exponent).get(),
                                    prime.get(), context.get(), nullptr) == 1 &&
          BN_bn2binpad(result.get(), bytes.data(), static_cast<int>(bytes.size())) > 0);
  return bytes;
}

}  // namespace

Octets join(Parts parts) {
  // The size is added up first because the writer fills a buffer of fixed length.
  std::size_t size = 0;
  for (const base::Bytes part : parts) size += part.size();
  Octets whole(size);
  base::ByteWriter out(whole);
  for (const base::Bytes part : parts) out.bytes(part);
  return whole;
}

bool has_algorithms() {
  const auto& [md5, sha, des3] = algorithms();
  return md5 != nullptr && sha != nullptr && des3 != nullptr;
}

Octets hmac_md5(base::Bytes key, Parts parts) {
  return hmac(algorithms().md5, key, parts);
}

Octets hmac_sha1(base::Bytes key, Parts parts) {
  return hmac(algorithms().sha1, key, parts);
}

Octets sha1(Parts parts) {
  const Octets data = join(parts);
  const EVP_MD* const hash = algorithms().sha1;
  Octets digest(EVP_MD_get_size(hash));
  require(EVP_Digest(data.data(), data.size(), digest.data(), nullptr, hash, nullptr) == 1);
  return digest;
}

bool same_secret(base::Bytes a, base::Bytes b) {
  // `CRYPTO_memcmp` takes one length for both, so different sizes must be ruled out first. Only
  // the contents are compared in constant time.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Octets encrypt(base::Bytes key, base::Bytes vector, base::Bytes plain) {
  return cbc(key, vector, plain, /*encrypting=*/true);
}

Octets decrypt(base::Bytes key, base::Bytes vector, base::Bytes cipher) {
  return cbc(key, vector, cipher, /*encrypting=*/false);
}

Octets random_octets(std::size_t count) {
  Octets bytes(count);
  port::random_bytes(bytes);
  return bytes;
}

std::uint32_t random_identifier() {
  for (;;) {
    const std::uint32_t drawn = base::ByteReader(random_octets(4)).be32();
    // Values up to 255 are drawn again, so the loop nearly always ends on its first pass.
    if (drawn > 0xFF) return drawn;
  }
}

// The public value is computed from the private one, so `private_` must stay declared before
// `public_`.
KeyPair::KeyPair(Group group)
    : group_(group),
      private_(random_octets(kExponentSize)),
      public_(power(group, kGenerator, private_)) {}

std::optional<Octets> KeyPair::shared_secret(base::Bytes other) const {
  const Number value = number(other);
  const Number last = prime_of(group_);
  // `last` becomes the prime less one; it is this function's own copy.
  require(BN_sub_word(last.get(), 1) == 1);
  // Accepts only values strictly between 1 and the prime less one. 0, 1 and the prime less one
  // have powers that are the same, or one of two, whatever the private exponent. The width must be
  // the prime's, leading zeros included.
  if (other.size() != public_.size() || BN_cmp(value.get(), BN_value_one()) <= 0 ||
      BN_cmp(value.get(), last.get()) >= 0) {
    return std::nullopt;
  }
  return power(group_, other, private_);
}

}  // namespace host::net::ipsec
