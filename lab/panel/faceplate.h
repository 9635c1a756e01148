// Where each key of a telephone stands on the front panel, and what presses it.
#pragma once

#include <span>
#include <string_view>

namespace lab {

inline constexpr int kFaceWidth = 40;
inline constexpr int kFaceHeight = 19;

struct Cap {
  /// As the control socket names the key, and its lamp if it has one.
  std::string_view name;
  int row;
  int column;
  /// The key of the keyboard, as curses reports it.
  int shortcut;
  bool has_lamp = false;

  /// A lamp, or a blank, stands before the name; a blank follows it unless there is a lamp.
  [[nodiscard]] int width() const { return static_cast<int>(name.size()) + (has_lamp ? 1 : 2); }
  [[nodiscard]] bool covers(int y, int x) const {
    return y == row && x >= column && x < column + width();
  }
};

/// The handset is drawn, and clicked, like a key.
inline constexpr Cap kHandset = {"HANDSET", 1, 2, ' '};

/// The keys of the largest model.
std::span<const Cap> faceplate();

}  // namespace lab
