// The key map of each model.
#include "pform/application/ui/key_map.h"

#include <array>

#include "port/shell.h"

namespace orv {
namespace {

constexpr std::size_t kRows = 7;
constexpr std::size_t kColumns = 8;

/// From row 0 down.
using Column = std::array<uiu_keyid, kRows>;
using KeyMap = std::array<Column, kColumns>;

constexpr uiu_keyid kNone = UIU_KEY_NONE;
constexpr Column kEmpty{kNone, kNone, kNone, kNone, kNone, kNone, kNone};

/// `count` keys whose codes go on from `top` in steps of `step`.
constexpr Column run_of_keys(uiu_keyid top, std::size_t count = kRows, int step = 1) {
  Column column = kEmpty;
  for (std::size_t row = 0; row < count; ++row) {
    column[row] = static_cast<uiu_keyid>(top + step * static_cast<int>(row));
  }
  return column;
}

// clang-format off
constexpr KeyMap g_keymap_7750k{{
    {UIU_KEY_DIGIT_1, UIU_KEY_DIGIT_2, UIU_KEY_DIGIT_3,
     UIU_KEY_VOLUME_DOWN, UIU_KEY_VOLUME_UP,  UIU_KEY_MENU, UIU_KEY_UP},
    {UIU_KEY_DIGIT_4, UIU_KEY_DIGIT_5, UIU_KEY_DIGIT_6,
     UIU_KEY_REDIAL,      UIU_KEY_CONFERENCE, UIU_KEY_LEFT, UIU_KEY_CANCEL},
    {UIU_KEY_DIGIT_7, UIU_KEY_DIGIT_8, UIU_KEY_DIGIT_9,
     UIU_KEY_TRANSFER,    UIU_KEY_CALL,       UIU_KEY_OK,   UIU_KEY_RIGHT},
    {UIU_KEY_STAR,    UIU_KEY_DIGIT_0, UIU_KEY_SHARP,
     UIU_KEY_HOLD,        UIU_KEY_SPEAKER,    UIU_KEY_DOWN, UIU_KEY_END},
    run_of_keys(UIU_KEY_F15),
    run_of_keys(UIU_KEY_F08),
    run_of_keys(UIU_KEY_F01),
    {kNone, kNone, UIU_KEY_L1, UIU_KEY_CENTER, UIU_KEY_R1, kNone, UIU_KEY_SCROLL},
}};
// clang-format on

/// The other models are the 7750K with their own three columns of function keys, and without the
/// keys from `first_missing` to `last_missing`.
constexpr KeyMap variant(const std::array<Column, 3>& function_keys,
                         uiu_keyid first_missing = kNone, uiu_keyid last_missing = kNone) {
  constexpr std::size_t kFirstFunctionColumn = 4;
  KeyMap map = g_keymap_7750k;
  for (std::size_t index = kFirstFunctionColumn; const Column& column : function_keys) {
    map[index++] = column;
  }
  for (Column& column : map) {
    for (uiu_keyid& key : column) {
      if (key >= first_missing && key <= last_missing) key = kNone;
    }
  }
  return map;
}

constexpr KeyMap g_keymap_7740k =
    variant({run_of_keys(UIU_KEY_F08), run_of_keys(UIU_KEY_F01), kEmpty});
constexpr KeyMap g_keymap_7730m =
    variant({run_of_keys(UIU_KEY_F01), kEmpty, kEmpty}, UIU_KEY_MENU, UIU_KEY_RIGHT);
constexpr KeyMap g_keymap_7720p =
    variant({run_of_keys(UIU_KEY_EXT_06, 6, -1), run_of_keys(UIU_KEY_EXT_12, 6, -1), kEmpty},
            UIU_KEY_SCROLL, UIU_KEY_SCROLL);

/// By selector, from 1.
constexpr const KeyMap* kMaps[] = {&g_keymap_7730m, &g_keymap_7740k, &g_keymap_7750k,
                                   &g_keymap_7720p};

const KeyMap* g_keymap = nullptr;

}  // namespace

void set_key_mapping(int selector) {
  if (selector >= 1 && selector <= std::ssize(kMaps)) g_keymap = kMaps[selector - 1];
}

uiu_keyid GetKeyPadByRowColumn(std::uint16_t row, std::uint16_t column) {
  if (g_keymap == nullptr || row >= kRows || column >= kColumns) return UIU_KEY_NONE;
  return (*g_keymap)[column][row];
}

SHELL_ROUTINE(set_key_mapping);
SHELL_ROUTINE(GetKeyPadByRowColumn);

}  // namespace orv
