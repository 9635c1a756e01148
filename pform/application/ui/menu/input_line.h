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

/// The character that a digit key gives when it has just been tapped that many times.
char key_dial_digit_to_ascii(std::uint8_t digit, std::size_t earlier_taps);

/// One "*" for each character.
InputText masked(std::string_view text);

class InputLine {
 public:
  InputLine() = default;
  explicit InputLine(std::string_view text) : Dspy_char(text), Addr_char(text) {}

  /// Returns false, and changes nothing, for a key that types nothing in this editor.
  bool type(Editor editor, std::uint8_t key);
  /// Deletes the last character. Returns false when there is none.
  bool erase();
  /// Empties the line, and forgets the character being chosen.
  void Char_param_clear() { *this = {}; }

  [[nodiscard]] const InputText& value() const { return Dspy_char; }
  /// What the display shows. Of a secret, only a character that is still being chosen is clear.
  [[nodiscard]] InputText shown(bool secret) const;

 private:
  static constexpr std::uint8_t kNoKey = 255;

  bool type_plain(Editor editor, std::uint8_t key);
  bool tap(std::uint8_t digit, std::size_t limit);
  bool commit(std::size_t limit);
  bool add_dot(std::size_t limit);

  /// In multi-tap entry, `Dspy_char` is `Addr_char` and the character being chosen. A dot is the
  /// other way round: it is committed, and joins the value with the next character.
  InputText Dspy_char;
  InputText Addr_char;
  std::uint8_t INPUT_KEY = kNoKey;
  std::size_t key_shift_flag = 0;
  char Cur_char = '\0';
};

}  // namespace orv
