// The call's two SRTP sessions. Any task may call; each session has its own lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

namespace orv {

/// Both ciphers are AES-CM-128; they differ in the length of the HMAC-SHA1 tag.
enum class SrtpSuite { tag_80_bits, tag_32_bits };

/// What the library may write behind a packet.
inline constexpr std::size_t kSrtpTrailerRoom = 144;

/// Room for a packet of `N` bytes once it is protected. The library reads it by words.
template <std::size_t N>
struct alignas(std::uint32_t) SrtpBuffer : std::array<std::uint8_t, N + kSrtpTrailerRoom> {};

struct SrtpResult {
  int status;          ///< The library's; 0 is success.
  base::Bytes packet;  ///< Empty after a failure.
};

/// Starts the library, once.
void srtp_library_init();

/// Each key is a 16-byte master key and a 14-byte master salt. Returns false, and leaves no
/// session open, when either cannot be created.
[[nodiscard]] bool srtp_open(SrtpSuite suite, base::Bytes send_key, base::Bytes receive_key);
/// Waits until neither session is in use.
void srtp_close();
bool srtp_is_open();

/// These fail while no session is open.
SrtpResult protect_packet(base::Bytes packet, base::MutableBytes buffer);
SrtpResult unprotect_packet(base::MutableBytes packet);

}  // namespace orv
