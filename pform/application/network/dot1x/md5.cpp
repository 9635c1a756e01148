// The rounds and the padding of MD5.
#include "pform/application/network/dot1x/md5.h"

#include <bit>

namespace orv {
namespace {

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kLengthOffset = 56;

/// The whole part of 2^32 |sin(step + 1)|.
constexpr std::array<std::uint32_t, 64> kSines{
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kRotations[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

struct Context {
  std::array<std::uint32_t, 4> state{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  std::array<std::uint8_t, kBlockSize> block{};
  std::uint32_t size = 0;
};

void MD5_transform_app(Context& context) {
  std::array<std::uint32_t, 16> words{};
  base::ByteReader in(context.block);
  for (std::uint32_t& word : words) word = in.le32();

  auto [a, b, c, d] = context.state;
  for (std::size_t step = 0; step < kSines.size(); ++step) {
    const std::size_t round = step / words.size();
    const std::array mixes{(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
    const std::array picks{step, 5 * step + 1, 3 * step + 5, 7 * step};
    const std::uint32_t sum = a + mixes[round] + kSines[step] + words[picks[round] % words.size()];
    a = d;
    d = c;
    c = b;
    b += std::rotl(sum, kRotations[round][step % 4]);
  }
  const std::array sums{a, b, c, d};
  for (std::size_t i = 0; i < sums.size(); ++i) context.state[i] += sums[i];
}

void MD_update_app(Context& context, std::uint8_t byte) {
  context.block[context.size++ % kBlockSize] = byte;
  if (context.size % kBlockSize == 0) MD5_transform_app(context);
}

Md5Digest MD_final_app(Context& context) {
  const std::uint64_t bits = std::uint64_t{context.size} * 8;
  MD_update_app(context, 0x80);
  while (context.size % kBlockSize != kLengthOffset) MD_update_app(context, 0);
  for (unsigned shift = 0; shift < 64; shift += 8) {
    MD_update_app(context, static_cast<std::uint8_t>(bits >> shift));
  }
  Md5Digest digest{};
  base::ByteWriter out(digest);
  for (const std::uint32_t word : context.state) out.le32(word);
  return digest;
}

}  // namespace

Md5Digest md5_vector(std::initializer_list<base::Bytes> pieces) {
  Context context;
  for (const base::Bytes piece : pieces) {
    for (const std::uint8_t byte : piece) MD_update_app(context, byte);
  }
  return MD_final_app(context);
}

Md5Digest dot1xHmacMd5_app(base::Bytes key, base::Bytes text) {
  constexpr std::uint8_t kInner = 0x36;
  constexpr std::uint8_t kOuter = 0x5c;
  Md5Digest short_key{};
  if (key.size() > kBlockSize) {
    short_key = md5_vector({key});
    key = short_key;
  }
  std::array<std::uint8_t, kBlockSize> inner{};
  std::array<std::uint8_t, kBlockSize> outer{};
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    const std::uint8_t byte = i < key.size() ? key[i] : 0;
    inner[i] = byte ^ kInner;
    outer[i] = byte ^ kOuter;
  }
  const Md5Digest first = md5_vector({inner, text});
  return md5_vector({outer, first});
}

}  // namespace orv
