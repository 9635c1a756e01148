// Turns presses, releases and hook changes into events for the main task.
//
// The input scan calls these at interrupt level; none waits. During an upgrade they report nothing.
#pragma once

#include <cstdint>

namespace orv {

/// By position in the matrix. Both return 0.
int KeypadDownHandler(std::uint16_t row, std::uint16_t column);
int KeypadUpHandler(std::uint16_t row, std::uint16_t column, std::uint32_t duration);

/// By the `uiu_keyid` of the key map.
void key_down_report(std::uint8_t code);
void key_up_report(std::uint8_t code, std::uint32_t duration);

enum HookState : int { HOOK_STATE_ON = 1, HOOK_STATE_OFF = 2 };

/// Any other state is ignored.
void hook_report(int state);

}  // namespace orv
