// What a key or the hook does: key tones, long presses and repeats, and who gets the key.
//
// Only the main task calls these, with a user-interface event and a `uiu_keyid` code.
#pragma once

#include <cstdint>

#include "pform/application/core/app_message.h"

namespace orv {

/// In normal service, keys go to the call server or to the hot-desk login screens.
void uiu_action_api(std::uint8_t event, std::uint8_t key, std::uint32_t argument);

/// When a key was held at power-on, keys go to the boot menu that it chose.
void uiu_menu_api(std::uint8_t event, std::uint8_t key, std::uint32_t argument);
/// The same for a message from the queue, whose keys are timed by when they were sent.
void uiu_menu_message(const appmain_msg& message);

}  // namespace orv
