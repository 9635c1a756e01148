// The menus that are no table of screens: the self test and the hot-desk login.
#pragma once

#include <cstdint>

namespace orv {

/// Each draws its menu's first screen.
void show_self_test_start();
void show_login_prompt();

/// The self test's step for the font LCD: a key's press, and the end of the step.
void font_test_key(std::uint8_t key);
void font_test_end();

}  // namespace orv
