// The codes by which the call server knows the keys. The digits 0 to 9 are their own codes.
#pragma once

#include <cstdint>

namespace orv {

enum kp_key : std::uint8_t {
  KP_KEY_STAR = 10,
  KP_KEY_SHARP = 11,

  // These share the digits' codes, and travel as function keys.
  KP_KEY_CALL = 1,
  KP_KEY_END = 2,
  KP_KEY_OK = 3,
  KP_KEY_MENU = 4,
  KP_KEY_CANCEL = 5,
  KP_KEY_RIGHT = 6,
  KP_KEY_LEFT = 7,
  KP_KEY_DOWN = 8,
  KP_KEY_UP = 9,

  KP_KEY_F01 = 16,
  KP_KEY_SPEAKER = 40,
  KP_KEY_HOLD = 41,
  KP_KEY_TRANSFER = 42,
  KP_KEY_CONFERENCE = 43,
  KP_KEY_VOLUME_DOWN = 44,
  KP_KEY_VOLUME_UP = 45,
  KP_KEY_REDIAL = 46,
  KP_KEY_L1 = 76,
  KP_KEY_CENTER = 77,
  KP_KEY_R1 = 78,
  KP_KEY_SCROLL = 79,
};

/// Added to a key's code in a long press and in a repeat.
inline constexpr std::uint8_t KP_KEY_HELD = 0x30;

}  // namespace orv
