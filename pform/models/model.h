// The one table of what differs between the models.
#pragma once

#include <cstdint>
#include <span>

#include "pform/application/ui/key_codes.h"

namespace orv {

/// One probe of the keypad through GPIO lines, before the keypad controller runs.
struct KeyProbe {
  int column_pin;
  int row_pin;
};

/// Function keys that are reported under the codes of the next column of keys.
enum class KeyShift { none, always, in_kp_dialect };

/// The keys that play each role in the menus. On every model the end key leaves a screen at once.
struct MenuKeys {
  uiu_keyid confirm;
  uiu_keyid up;
  uiu_keyid down;
  uiu_keyid back;    ///< Leaves a screen; in an entry it deletes first.
  uiu_keyid erase;   ///< Acts as `back`, but only in an entry.
  uiu_keyid commit;  ///< Ends a multi-tap character, or types a blank.
  /// The texts that name the confirming key.
  const char* confirm_prompt;
  const char* reboot_prompt;
};

/// The letter by which a call server knows a model, with each of the two LCDs.
struct TerminalType {
  char character_lcd;
  char font_lcd;
};

struct ModelFacts {
  const char* name;
  /// The models of the image, as the ticker names them.
  const char* image_models;
  TerminalType kp_terminal;
  TerminalType hxr_terminal;
  std::uint8_t hook_report_mode;
  /// The number by which an SNMP manager knows the model.
  int mib_model_type;
  /// The selector for `set_key_mapping`.
  int key_map;
  KeyShift function_key_shift;
  /// The last of the function keys, from F01 on, that the shift moves.
  uiu_keyid last_shifted_key;
  KeyProbe setup_key;
  /// Without one there is no second interface, no DHCP server and no NAT.
  bool has_pc_port;
  /// Sets the lamp at a place of the board.
  void (*set_lamp)(std::uint32_t place, std::uint32_t colour);
  /// How many of the board's first lamp places this model leaves empty.
  std::uint32_t lamp_shift;
  MenuKeys menu_keys;
  /// The file that an auto-upload fetches when it is told to fetch the 7730M's; null for that one.
  const char* upload_in_place_of_7730m;
};

extern const ModelFacts kModel7730M;
extern const ModelFacts kModel7740K;
extern const ModelFacts kModel7750K;

/// The models that this image serves, by board type. Each image defines it once.
extern const std::span<const ModelFacts* const> kImageModels;

/// The model that the firmware runs on. Interrupts may ask.
const ModelFacts& model();

}  // namespace orv
