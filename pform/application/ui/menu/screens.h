// The three kinds of menu screen: list, notice and entry. Each screen is one row of a table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pform/application/ui/menu/position.h"
#include "pform/application/ui/menu/settings.h"

namespace orv {

/// A fixed text, or one that is made when it is shown; or none.
class MenuText {
 public:
  constexpr MenuText() = default;
  constexpr MenuText(const char* fixed) : fixed_(fixed) {}
  constexpr MenuText(EnvValue (*make)()) : make_(make) {}

  explicit operator bool() const { return fixed_ != nullptr || make_ != nullptr; }
  [[nodiscard]] EnvValue get() const {
    return make_ != nullptr ? make_() : EnvValue(fixed_ != nullptr ? fixed_ : "");
  }

 private:
  const char* fixed_ = nullptr;
  EnvValue (*make_)() = nullptr;
};

/// What a key does. Its press runs `before` and then draws the screen of `to`; its release moves
/// there and runs `after`. An empty step ignores the key.
struct Step {
  menu_state to = UIU_MENU_NONE;
  /// In a list, the item that is marked on the first line.
  std::uint8_t item = 1;
  /// Shown in place of the screen's own lines.
  MenuText first_line;
  MenuText second_line;
  /// In an entry, offered in place of the stored value.
  MenuText input;
  MenuAction before = nullptr;
  MenuAction after = nullptr;
};

struct Item {
  const char* text;
  Step step;
};

/// Where a state has several rows, the first whose condition holds is its screen.
using Condition = bool (*)();

/// Two items of a ring, one of them marked. A digit picks an item at once.
struct ListScreen {
  menu_state state;
  std::span<const Item> items;
  Step back;
  Condition when = nullptr;
};

/// Two lines to read.
struct NoticeScreen {
  menu_state state;
  MenuText first_line;
  MenuText second_line;
  Step confirm;
  Step back;
  Condition when = nullptr;
};

using Validator = bool (*)(std::string_view text);

/// What an entry shows below the text with which it refuses a value.
enum class Refusal : std::uint8_t {
  stored_value,
  nothing,
  typed_value,  ///< But an empty line brings the title back.
  briefly,      ///< Nothing, and half a second later the entry's own screen.
};

/// A title above a value that the user edits. A value that is refused is replaced by the stored
/// one.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): fields in the order a row reads.
struct EntryScreen {
  menu_state state;
  const char* title;
  MenuValue value;
  Editor editor;
  Validator valid;
  const char* refusal_text;
  Step stored;
  /// Where it is empty, going back leads where storing does.
  Step back;
  bool secret = false;
  Refusal refusal = Refusal::stored_value;
};

constexpr bool not_empty(std::string_view text) {
  return !text.empty();
}

constexpr EntryScreen password(EntryScreen entry) {
  entry.secret = true;
  return entry;
}

struct Screens {
  std::span<const ListScreen> lists;
  std::span<const NoticeScreen> notices;
  std::span<const EntryScreen> entries;
};

extern const Screens kConfigurationScreens;
extern const Screens kWizardScreens;
extern const Screens kModuleScreens;
extern const Screens kLinkTestScreens;

/// Does what a step's press does, and leaves the rest to the release.
void take_step(const Step& step);

/// Shows one line by itself for half a second.
void show_briefly(std::string_view text);

}  // namespace orv
