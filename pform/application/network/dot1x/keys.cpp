// Checking a key frame, and handing its key on.
#include "pform/application/network/dot1x/keys.h"

#include <algorithm>
#include <array>
#include <optional>

#include "pform/application/network/dot1x/md5.h"
#include "pform/application/network/dot1x/packets.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr int kRc4Descriptor = 1;
/// The descriptor up to the key: type, key length, replay counter, IV, index and signature.
constexpr std::size_t kDescriptorSize = 44;
constexpr std::size_t kLongestKey = 13;
constexpr std::size_t kReplayCounterSize = 8;
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kSignatureOffset = kEapolHeaderSize + 3 + kReplayCounterSize + kIvSize + 1;
constexpr std::uint8_t kUnicast = 0x80;
constexpr int kKeySlots = 4;

struct KeyFrame {
  std::size_t size;
  int slot;
  bool unicast;
};

std::optional<KeyFrame> dot1xSuppKeyValidate(base::Bytes frame, base::Bytes key_material) {
  base::ByteReader in(frame);
  const std::size_t length = in.skip(2).be16();
  const int descriptor = in.u8();
  const std::size_t key_size = in.be16();
  if (!in.ok()) return std::nullopt;
  if (descriptor != kRc4Descriptor) {
    port::logMsg("dot1xSuppKeyValidate: Non-WB4 key type %d unhandled\n", descriptor);
    return std::nullopt;
  }
  if ((length != kDescriptorSize && length != kDescriptorSize + key_size) ||
      frame.size() != kEapolHeaderSize + length) {
    port::logMsg("dot1xSuppKeyValidate: Invalid EAPOL length %d for %d byte key\n",
                 static_cast<int>(length), static_cast<int>(key_size));
    return std::nullopt;
  }
  if (key_size > kLongestKey) {
    port::logMsg("dot1xSuppKeyValidate: Key length is %d is too big for EAPOL_KEY_MAX_SIZE of %d\n",
                 static_cast<int>(key_size), static_cast<int>(kLongestKey));
    return std::nullopt;
  }
  if (length == kDescriptorSize && key_size > key_material.size()) {
    port::logMsg(
        "dot1xSuppKeyValidate: Use of %d bytes of session key needed but session key is only %d "
        "bytes\n",
        static_cast<int>(key_size), static_cast<int>(key_material.size()));
    return std::nullopt;
  }
  // The signature covers the frame with the signature's own field zeroed.
  const std::uint8_t index = in.skip(kReplayCounterSize + kIvSize).u8();
  const auto signature = in.array<sizeof(Md5Digest)>();
  std::array<std::uint8_t, kEapolHeaderSize + kDescriptorSize + kLongestKey> unsigned_frame{};
  std::ranges::copy(frame, unsigned_frame.begin());
  std::fill_n(unsigned_frame.begin() + kSignatureOffset, sizeof(Md5Digest), 0);
  if (dot1xHmacMd5_app(key_material, base::Bytes(unsigned_frame).first(frame.size())) !=
      signature) {
    port::logMsg("dot1xSuppKeyValidate: Key signature check failed\n");
    return std::nullopt;
  }
  const int slot = index & ~kUnicast;
  if (slot >= kKeySlots) {
    port::logMsg("dot1xSuppValidate: Invalid key index %d.  Only %d key slots in 802.11 driver\n",
                 slot, kKeySlots);
    return std::nullopt;
  }
  return KeyFrame{key_size, slot, (index & kUnicast) != 0};
}

}  // namespace

void dot1xSuppKeyProcess_app(base::Bytes frame, base::Bytes key_material, KeySetter set) {
  const std::optional<KeyFrame> key = dot1xSuppKeyValidate(frame, key_material);
  if (!key) {
    port::logMsg("dot1xSuppKeyProcess: key invalid\n");
  } else if (!set(key->size)) {
    port::logMsg(
        "dot1xSuppKeyProcess: Failed to put WEP Key of length %d in slot %d as a %scast key\n",
        static_cast<int>(key->size), key->slot, key->unicast ? "uni" : "multi");
  }
}

}  // namespace orv
