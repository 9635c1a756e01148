// The line that the user types into. There is one, shared by all the menus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace orv {

using InputText = base::FixedText<63>;

enum class Editor : std::uint8_t {
  digits,
  address,       ///< The star key types a dot.
  spaced,        ///< The commit key types a blank.
  text,          ///< Multi-tap. The star key types a dot.
  dotless_text,  ///< Multi-tap.
  port_text,     ///< As `text`, for eight characters.
};

constexpr bool numberpad_key(std::uint8_t key) {
  return key < 10;
}

/// The characters that a digit key steps through.
std::string_view multi_tap_cycle(std::uint8_t digit);

/// One "*" for each character.
InputText masked(std::string_view text);

class InputLine {
 public:
  InputLine() = default;
  explicit InputLine(std::string_view text) : value_(text), committed_(text) {}

  /// Returns false, and changes nothing, for a key that types nothing in this editor.
  bool type(Editor editor, std::uint8_t key);
  /// Deletes the last character. Returns false when there is none.
  bool erase();

  [[nodiscard]] const InputText& value() const { return value_; }
  /// What the display shows. Of a secret, only a character that is still being chosen is clear.
  [[nodiscard]] InputText shown(bool secret) const;

 private:
  static constexpr std::uint8_t kNoKey = 255;

  bool type_plain(Editor editor, std::uint8_t key);
  bool tap(std::uint8_t digit, std::size_t limit);
  bool commit(std::size_t limit);
  bool add_dot(std::size_t limit);

  /// In multi-tap entry, `value_` is `committed_` and the character being chosen. A dot is the
  /// other way round: it is committed, and joins the value with the next character.
  InputText value_;
  InputText committed_;
  std::uint8_t last_key_ = kNoKey;
  std::size_t taps_ = 0;
  char chosen_ = '\0';
};

}  // namespace orv
