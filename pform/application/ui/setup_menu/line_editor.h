// The line editors of the developer's set-up menu. They show their work on the console only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace orv {

class LineEditor {
 public:
  enum class Kind : std::uint8_t { none, address, number, vlan, text };

  LineEditor() = default;
  LineEditor(Kind kind, std::string_view text, bool secret)
      : kind_(kind), secret_(secret), text_(text) {}

  /// Applies a key, and prints it and the text; of a secret, only the text's length shows.
  void run(std::uint8_t key);

  [[nodiscard]] std::string_view text() const { return text_; }

 private:
  static constexpr std::uint8_t kNoKey = 255;

  void type_digit(std::uint8_t key);
  void type_text(std::uint8_t key);
  void tap(std::uint8_t key);
  void trace(std::uint8_t key) const;

  Kind kind_ = Kind::none;
  bool secret_ = false;
  base::FixedText<79> text_;
  /// The key whose letters the last character is stepping through.
  std::uint8_t tapped_key_ = kNoKey;
  std::size_t taps_ = 0;
};

}  // namespace orv
