// The developer's set-up menu. Nothing in the telephone opens it: at the shell, `setup_open_menu`
// starts it and `setup_operate` gives it a key code.
#include "pform/application/ui/key_codes.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/menu/input_line.h"
#include "pform/application/ui/setup_menu/tree.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

// Keys walk a tree of menus and item screens, and two pointers say where the user is.
// `setup_operate` hands each key to the open screen if there is one, and otherwise to the current
// menu, then redraws. Picking an item goes down into a submenu or opens a screen, which loads the
// one shared editor. OK stores the edited text and follows the screen's links until a null link
// leads back to the menu. The state has no lock.
SetupMenu* g_pCurrentMenu = &Menu_Main;
/// Null while the user is in a menu.
const SetupScreen* open_screen = nullptr;
LineEditor editor;

// Without an editor a screen's `value` is only default-made, so callers ask this before they show
// or set it.
bool has_value(const SetupScreen& screen) {
  return screen.editor != LineEditor::Kind::none;
}

void open(const SetupScreen* screen) {
  open_screen = screen;
  if (screen == nullptr) return;
  if (screen->network_mode != nullptr) sys_setenv("NETWORK_MODE", screen->network_mode);
  // The editor is replaced whole, so no text or half-finished letter tapping is carried over from
  // the last screen.
  editor = {screen->editor, has_value(*screen) ? screen->value.show() : "", screen->secret};
}

void pick(std::size_t index) {
  SetupMenu& menu = *g_pCurrentMenu;
  menu.selected = index;
  const SetupItem& item = menu.items[index];
  if (item.menu == nullptr) return open(item.screen);
  // The way back is recorded on the way down. The submenu starts at its first item, while this
  // menu keeps its cursor for the return.
  item.menu->parent = &menu;
  item.menu->selected = 0;
  g_pCurrentMenu = item.menu;
}

void setup_operate_menu(std::uint8_t key) {
  SetupMenu& menu = *g_pCurrentMenu;
  const std::size_t count = menu.items.size();
  if (numberpad_key(key) && key >= 1 && key <= count) pick(key - 1U);
  if (key == UIU_KEY_OK) pick(menu.selected);
  if (key == UIU_KEY_END && menu.parent != nullptr) g_pCurrentMenu = menu.parent;
  // Adding `count` first keeps the unsigned index from going below zero: with 3 items and 0
  // selected, (0 + 3 - 1) % 3 gives 2, the last item.
  if (key == UIU_KEY_UP || key == UIU_KEY_LEFT) menu.selected = (menu.selected + count - 1) % count;
  if (key == UIU_KEY_DOWN || key == UIU_KEY_RIGHT) menu.selected = (menu.selected + 1) % count;
}

void setup_operate_op(const SetupScreen& screen, std::uint8_t key) {
  if (screen.trace != nullptr) port::printf("%s(), key = %d\n", screen.trace, key);
  editor.run(key);
  if (key == UIU_KEY_END) return open(screen.previous);
  if (key != UIU_KEY_OK || screen.read_only) return;
  // Refused text is dropped, because reopening the screen loads the editor from the stored value
  // again.
  if (screen.valid != nullptr && !screen.valid(editor.text())) return open(&screen);
  // The value is stored before the action runs and before the next screen opens, so both find the
  // new setting.
  if (has_value(screen)) screen.value.set(editor.text());
  if (screen.action != nullptr) screen.action();
  open(screen.next);
}

void setup_print_menu() {
  const SetupMenu& menu = *g_pCurrentMenu;
  const auto line = [&menu](char mark, std::size_t index) {
    return InputText::format("%c%d. %s", mark, static_cast<int>(index + 1), menu.items[index].text);
  };
  full_display_lcd(line('>', menu.selected), line(' ', (menu.selected + 1) % menu.items.size()));
}

void setup_print_excute(const SetupScreen& screen) {
  if (screen.prompt == nullptr) return;
  // This is the stored value, not the text being typed.
  const EnvValue below = has_value(screen) ? screen.value.show() : screen.note;
  full_display_lcd(screen.prompt, screen.secret ? masked(below).view() : below.view());
}

void setup_draw() {
  if (open_screen != nullptr) return setup_print_excute(*open_screen);
  setup_print_menu();
}

void setup_open_menu() {
  port::printf("2Line  setup_open_menu !!!\n");
  g_pCurrentMenu = &Menu_Main;
  open(nullptr);
  setup_draw();
  port::taskDelay(1000);
}

void setup_operate(std::uint8_t key) {
  if (open_screen != nullptr) {
    setup_operate_op(*open_screen, key);
  } else {
    setup_operate_menu(key);
  }
  setup_draw();
}

/// 0 in a menu, and 1 in an item's screen.
int setup_get_status() {
  return open_screen != nullptr ? 1 : 0;
}

void setup_close_menu() {}

SHELL_ROUTINE(setup_open_menu);
SHELL_ROUTINE(setup_operate);
SHELL_ROUTINE(setup_draw);
SHELL_ROUTINE(setup_print_menu);
SHELL_ROUTINE(setup_get_status);
SHELL_ROUTINE(setup_close_menu);

}  // namespace
}  // namespace orv
