// The codes of the keys, and of the events that carry them to the main task.
#pragma once

#include <cstdint>

namespace orv {

enum uiu_keyid : std::uint8_t {
  UIU_KEY_DIGIT_0 = 0,
  UIU_KEY_DIGIT_1,
  UIU_KEY_DIGIT_2,
  UIU_KEY_DIGIT_3,
  UIU_KEY_DIGIT_4,
  UIU_KEY_DIGIT_5,
  UIU_KEY_DIGIT_6,
  UIU_KEY_DIGIT_7,
  UIU_KEY_DIGIT_8,
  UIU_KEY_DIGIT_9,
  UIU_KEY_STAR = 14,
  UIU_KEY_SHARP,
  UIU_KEY_VOLUME_UP,
  UIU_KEY_VOLUME_DOWN,
  UIU_KEY_REDIAL,
  UIU_KEY_CONFERENCE,
  UIU_KEY_L1,
  UIU_KEY_CENTER,
  UIU_KEY_R1,
  UIU_KEY_SCROLL,
  UIU_KEY_MENU,
  UIU_KEY_CALL,
  UIU_KEY_CANCEL,
  UIU_KEY_END,
  UIU_KEY_OK,
  UIU_KEY_UP,
  UIU_KEY_DOWN,
  UIU_KEY_LEFT,
  UIU_KEY_RIGHT,
  UIU_KEY_TRANSFER = 48,
  UIU_KEY_HOLD,
  UIU_KEY_SPEAKER,
  UIU_KEY_F01 = 64,
  UIU_KEY_F02,
  UIU_KEY_F03,
  UIU_KEY_F04,
  UIU_KEY_F05,
  UIU_KEY_F06,
  UIU_KEY_F07,
  UIU_KEY_F08,
  UIU_KEY_F09,
  UIU_KEY_F10,
  UIU_KEY_F11,
  UIU_KEY_F12,
  UIU_KEY_F13,
  UIU_KEY_F14,
  UIU_KEY_F15,
  UIU_KEY_F16,
  UIU_KEY_F17,
  UIU_KEY_F18,
  UIU_KEY_F19,
  UIU_KEY_F20,
  UIU_KEY_F21,
  UIU_KEY_EXT_01 = 96,
  UIU_KEY_EXT_02,
  UIU_KEY_EXT_03,
  UIU_KEY_EXT_04,
  UIU_KEY_EXT_05,
  UIU_KEY_EXT_06,
  UIU_KEY_EXT_07,
  UIU_KEY_EXT_08,
  UIU_KEY_EXT_09,
  UIU_KEY_EXT_10,
  UIU_KEY_EXT_11,
  UIU_KEY_EXT_12,
  UIU_KEY_NONE = 128,   ///< A position of the matrix that has no key.
  UIU_KEY_CLEAR = 255,  ///< Not a key: it tells a menu to clear its whole input line.
};

/// The keys of the dial pad: the digits, star and sharp.
constexpr bool dialpad_key(std::uint8_t key) {
  return key <= UIU_KEY_SHARP;
}

enum uiu_event : std::uint8_t {
  UIU_EVENT_KEY_DOWN = 0,
  UIU_EVENT_KEY_UP = 1,
  UIU_EVENT_HOOK_OFF = 2,
  UIU_EVENT_HOOK_ON = 3,
  UIU_EVENT_SHORT_KEY = 4,
  UIU_EVENT_LONG_KEY = 5,
  UIU_EVENT_CONTINUE_KEY = 6,
  UIU_EVENT_SAME_KEY = 7,
  UIU_EVENT_MIN_KEY = 8,
  UIU_EVENT_KEY_REST = 9,
  ORV_IDLE_MODE = 10,  ///< Asks for the hot-desk login screen.
};

}  // namespace orv
