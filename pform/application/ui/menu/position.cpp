// The menus' state, and the two phases of a key.
#include "pform/application/ui/menu/position.h"

#include <optional>
#include <utility>

#include "pform/application/ui/menus.h"
#include "pform/models/model.h"
#include "port/shell.h"

namespace orv {

MenuPosition menu_position;

namespace {

std::optional<Move> pending;

}  // namespace

menu_state menu_get_state() {
  return menu_position.state;
}

int menu_set_state(menu_state state) {
  pending.reset();
  menu_position = {state};
  return 1;
}

void move_on_release(const Move& move) {
  pending = move;
}

bool begin_key(std::uint8_t key) {
  // The held key has already left the entry, so there is nothing to clear.
  if (key == UIU_KEY_CLEAR) return !pending;
  finish_key();
  return true;
}

void finish_key() {
  const std::optional<Move> move = std::exchange(pending, std::nullopt);
  if (!move) return;
  if (move->to.state != UIU_MENU_NONE) menu_position = move->to;
  if (move->action != nullptr) move->action();
}

bool is_back_key(std::uint8_t key) {
  return key == model().menu_keys.back || key == UIU_KEY_END;
}

bool menu_is_delete_key(std::uint8_t key) {
  return key == model().menu_keys.back || key == model().menu_keys.erase;
}

// The press has decided, whichever menu it was in.

void menu_diag_keyup(std::uint8_t /*key*/) {
  finish_key();
}

void menu_setup_keyup(std::uint8_t /*key*/) {
  finish_key();
}

void menu_eim_keyup(std::uint8_t /*key*/) {
  finish_key();
}

SHELL_ROUTINE(menu_get_state);
SHELL_ROUTINE(menu_set_state);

}  // namespace orv
