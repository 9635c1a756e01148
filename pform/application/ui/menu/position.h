// Where the user is in the menus, and where the key that is down will lead.
//
// A key's press decides everything, draws, and leaves a `Move` here; its release only carries that
// out. So the screen and the state cannot disagree.
#pragma once

#include <cstdint>

#include "pform/application/ui/menu/input_line.h"
#include "pform/application/ui/menu_state.h"

namespace orv {

using MenuAction = void (*)();

/// The two lines of a list that are on the display.
struct ListWindow {
  std::uint8_t CURSOR_POSITION = 0;  ///< The index of the item on the first line.
  bool CURSOR_UP = true;             ///< The mark is on the first line.
};

struct MenuPosition {
  menu_state state = UIU_MENU_NONE;
  ListWindow window;
  InputLine input;
};

extern MenuPosition menu_position;

struct Move {
  /// With the state `UIU_MENU_NONE`, the position stays.
  MenuPosition to;
  /// Runs once the position has changed.
  MenuAction action = nullptr;
};

void move_on_release(const Move& move);

/// Every press handler begins with this. A key that is pressed while another is still down first
/// completes that one's move. Returns false when the press is to be ignored.
bool begin_key(std::uint8_t key);
void finish_key();

/// The keys that leave a list, a notice, or an entry that is empty.
bool is_back_key(std::uint8_t key);

}  // namespace orv
