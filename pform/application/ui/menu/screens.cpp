// How each kind of screen is drawn, and what its keys do.
#include "pform/application/ui/menu/screens.h"

#include <array>

#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/menus.h"
#include "pform/models/model.h"
#include "port/task.h"

namespace orv {
namespace {

using Lines = std::array<InputText, 2>;

constexpr const Screens* kAllScreens[] = {&kConfigurationScreens, &kWizardScreens, &kModuleScreens,
                                          &kLinkTestScreens};

template <class Screen>
const Screen* find(std::span<const Screen> Screens::*kind, menu_state state) {
  for (const Screens* screens : kAllScreens) {
    for (const Screen& screen : screens->*kind) {
      if (screen.state != state) continue;
      if constexpr (requires { screen.when; }) {
        if (screen.when != nullptr && !screen.when()) continue;
      }
      return &screen;
    }
  }
  return nullptr;
}

void draw(const Lines& lines, bool cursor) {
  const LcdLock lock;
  KPLCD_Cursor_Set(cursor);
  full_display_lcd(lines[0], lines[1]);
}

// Lists

Lines lines_of(const ListScreen& list, ListWindow window) {
  const auto line = [&](std::size_t index, bool marked) {
    return InputText::format("%c%s", marked ? '>' : ' ',
                             list.items[index % list.items.size()].text);
  };
  if (list.items.size() == 1) return {line(0, true)};
  return {line(window.CURSOR_POSITION, window.CURSOR_UP),
          line(window.CURSOR_POSITION + 1U, !window.CURSOR_UP)};
}

/// The mark goes to that line, and when it is there already the window moves.
void move_mark(const ListScreen& list, bool up) {
  ListWindow& window = menu_position.window;
  const std::size_t count = list.items.size();
  if (count == 1) return;
  if (window.CURSOR_UP == up) {
    window.CURSOR_POSITION =
        static_cast<std::uint8_t>((window.CURSOR_POSITION + (up ? count - 1 : 1)) % count);
  }
  window.CURSOR_UP = up;
  draw(lines_of(list, window), false);
}

void press(const ListScreen& list, std::uint8_t key) {
  const MenuKeys& keys = model().menu_keys;
  const ListWindow window = menu_position.window;
  if (key == keys.up || key == keys.down) {
    move_mark(list, key == keys.up);
  } else if (key == keys.confirm) {
    take_step(
        list.items[(window.CURSOR_POSITION + (window.CURSOR_UP ? 0 : 1)) % list.items.size()].step);
  } else if (numberpad_key(key) && key >= 1 && key <= list.items.size()) {
    take_step(list.items[key - 1].step);
  } else if (is_back_key(key)) {
    take_step(list.back);
  }
}

// Notices

void press(const NoticeScreen& notice, std::uint8_t key) {
  if (key == model().menu_keys.confirm) {
    take_step(notice.confirm);
  } else if (is_back_key(key)) {
    take_step(notice.back);
  }
}

// Entries

void refuse(const EntryScreen& entry, const InputText& typed) {
  Step again{.to = entry.state, .first_line = entry.refusal_text};
  switch (entry.refusal) {
    case Refusal::stored_value:
      break;
    case Refusal::nothing:
      again.second_line = "";
      take_step(again);
      return KPLCD_Cursor_Set(false);
    case Refusal::typed_value:
      if (typed.empty()) return take_step({entry.state});
      again.second_line = typed.c_str();
      break;
    case Refusal::briefly:
      show_briefly(entry.refusal_text);
      return take_step({entry.state});
  }
  take_step(again);
}

void confirm(const EntryScreen& entry) {
  const InputText& typed = menu_position.input.value();
  if (!entry.valid(typed)) return refuse(entry, typed);
  entry.value.set(typed);
  take_step(entry.stored);
}

void press(const EntryScreen& entry, std::uint8_t key) {
  InputLine& input = menu_position.input;
  const Step& back = entry.back.to != UIU_MENU_NONE ? entry.back : entry.stored;
  if (key == model().menu_keys.confirm) return confirm(entry);
  if (key == UIU_KEY_END) return take_step(back);
  if (key == UIU_KEY_CLEAR) {
    input.Char_param_clear();
  } else if (menu_is_delete_key(key)) {
    if (!input.erase()) return take_step(back);
  } else if (!input.type(entry.editor, key)) {
    return;
  }
  draw({entry.title, input.shown(entry.secret)}, true);
}

void press_on_screen(std::uint8_t key) {
  if (!begin_key(key)) return;
  const menu_state state = menu_position.state;
  if (const auto* list = find(&Screens::lists, state)) return press(*list, key);
  if (const auto* notice = find(&Screens::notices, state)) return press(*notice, key);
  if (const auto* entry = find(&Screens::entries, state)) return press(*entry, key);
}

}  // namespace

void take_step(const Step& step) {
  if (step.before != nullptr) step.before();
  MenuPosition to{step.to, {static_cast<std::uint8_t>(step.item - 1)}};
  Lines lines;
  bool cursor = false;
  if (const auto* list = find(&Screens::lists, step.to)) {
    lines = lines_of(*list, to.window);
  } else if (const auto* notice = find(&Screens::notices, step.to)) {
    lines = {notice->first_line.get().view(), notice->second_line.get().view()};
  } else if (const auto* entry = find(&Screens::entries, step.to)) {
    to.input = InputLine(step.input ? step.input.get() : entry->value.show());
    lines = {entry->title, to.input.shown(entry->secret)};
    cursor = true;
  }
  if (step.first_line) lines[0] = step.first_line.get().view();
  if (step.second_line) lines[1] = step.second_line.get().view();
  if (!lines[0].empty()) draw(lines, cursor);
  move_on_release({to, step.after});
}

void show_briefly(std::string_view text) {
  draw({text}, false);
  port::taskDelay(port::ms_to_ticks(500));
}

void menu_setup_keydown(std::uint8_t key) {
  press_on_screen(key);
}

void menu_eim_keydown(std::uint8_t key) {
  press_on_screen(key);
}

}  // namespace orv
