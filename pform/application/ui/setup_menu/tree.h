// The developer's set-up menu as data: a tree of menus, whose leaves are chains of item screens.
#pragma once

#include <span>
#include <string_view>

#include "pform/application/ui/menu/settings.h"
#include "pform/application/ui/setup_menu/line_editor.h"

namespace orv {

struct SetupScreen {
  /// Without a prompt, the menu stays on the display.
  const char* prompt = nullptr;
  /// Shown below the prompt where there is no value.
  const char* note = "";
  /// Stored as NETWORK_MODE when the screen opens.
  const char* network_mode = nullptr;
  LineEditor::Kind editor = LineEditor::Kind::none;
  MenuValue value{};
  bool (*valid)(std::string_view text) = nullptr;
  bool secret = false;
  /// Only the end key leaves it.
  bool read_only = false;
  /// Runs on OK.
  void (*action)() = nullptr;
  /// Where OK and the end key lead; null is the menu.
  const SetupScreen* next = nullptr;
  const SetupScreen* previous = nullptr;
  /// The name under which its keys are printed, if they are.
  const char* trace = nullptr;
};

struct SetupMenu;

/// It has a screen or a menu.
struct SetupItem {
  const char* text;
  const SetupScreen* screen = nullptr;
  SetupMenu* menu = nullptr;
};

struct SetupMenu {
  const char* title;
  std::span<const SetupItem> items;
  /// Both are set as the user moves.
  SetupMenu* parent = nullptr;
  std::size_t selected = 0;
};

extern SetupMenu Menu_Main;

}  // namespace orv
