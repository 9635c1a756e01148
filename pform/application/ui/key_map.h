// Which key sits at which position of the keypad's matrix.
#pragma once

#include <cstdint>

#include "pform/application/ui/key_codes.h"

namespace orv {

/// Selects the map of the 7730M (1), 7740K (2), 7750K (3) or 7720P (4). Any other number changes
/// nothing.
void set_key_mapping(int selector);

/// `UIU_KEY_NONE` for a position that has no key. Interrupts may ask.
uiu_keyid GetKeyPadByRowColumn(std::uint16_t row, std::uint16_t column);

}  // namespace orv
