// The one table of what differs between the models.
#pragma once

#include <cstdint>
#include <span>

namespace orv {

/// One probe of the keypad through GPIO lines, before the keypad controller runs.
struct KeyProbe {
  int column_pin;
  int row_pin;
};

/// Function keys that are reported under the codes of the next column of keys.
enum class KeyShift { none, always, in_kp_dialect };

struct ModelFacts {
  const char* name;
  /// The selector for `set_key_mapping`.
  int key_map;
  KeyShift function_key_shift;
  KeyProbe setup_key;
  /// Without one there is no second interface, no DHCP server and no NAT.
  bool has_pc_port;
};

extern const ModelFacts kModel7730M;
extern const ModelFacts kModel7740K;
extern const ModelFacts kModel7750K;

/// The models that this image serves, by board type. Each image defines it once.
extern const std::span<const ModelFacts* const> kImageModels;

/// The model that the firmware runs on. Interrupts may ask.
const ModelFacts& model();

}  // namespace orv
