// Looks for a key that is held at power-on, by probing the keypad through GPIO lines.
#include "pform/bsp/boot_key.h"

#include "pform/bsp/board_facts.h"
#include "pform/bsp/env/environment.h"
#include "pform/models/model.h"
#include "port/chip.h"

namespace orv {
namespace {

constexpr KeyProbe kLinkTestKey{9, 19};
constexpr KeyProbe kDiagnoseKey{10, 19};

/// Returns 0 when the key is down.
int keypad_scan(KeyProbe probe) {
  port::tnetv1050_gpio_ctrl(probe.column_pin, port::GpioDirection::output);
  port::tnetv1050_gpio_ctrl(probe.row_pin, port::GpioDirection::input);
  port::tnetv1050_gpio_out(probe.column_pin, 0);
  const int level = port::tnetv1050_gpio_in(probe.row_pin);
  // Left low, the pin would let its other keys answer the next probe.
  port::tnetv1050_gpio_out(probe.column_pin, 1);
  return level;
}

BootKey held_key() {
  if (keypad_scan(model().setup_key) == 0) return BOOT_KEY_SETUP;
  // The network type is settled only later in the start-up, so ask its setting.
  if (env_equals("NET_NAT_MODE", "TRUE")) {
    return keypad_scan(kLinkTestKey) == 0 ? BOOT_KEY_LINK_TEST : BOOT_KEY_NONE;
  }
  return keypad_scan(kDiagnoseKey) == 0 ? BOOT_KEY_DIAGNOSE : BOOT_KEY_NONE;
}

}  // namespace

void boot_key_detect() {
  port::tnetv1050_pin_group(port::PINS_KEYPAD_AS_GPIO, true);
  port::tnetv1050_gpio_init();
  BOOT_KEY = held_key();
  port::tnetv1050_pin_group(port::PINS_KEYPAD_AS_GPIO, false);
}

}  // namespace orv
