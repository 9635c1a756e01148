// Looks for a key that is held at power-on.
#pragma once

namespace orv {

/// Sets `BOOT_KEY`. It borrows the keypad's pins, so it must run before their controller does.
void boot_key_detect();

}  // namespace orv
