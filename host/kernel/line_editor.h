// Editing a line on a terminal.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace host {

/// Knows backspace, Delete, Home and End (also ^A and ^E), ^U, and the arrow keys, of which up and
/// down bring back earlier lines. A line ends with CR, LF or both.
class LineEditor {
 public:
  /// ^D on an empty line is `ended`.
  enum class Progress { editing, entered, ended };
  using Output = void (*)(std::string_view text);

  explicit LineEditor(Output output) : output_(output) {}

  /// A line that is not visible is neither echoed nor remembered.
  void begin(bool visible);
  Progress take(char character);
  /// Enters what has been typed, if anything has.
  Progress take_end_of_input();
  /// Brings the screen up to date. Call it before waiting for a character.
  void show();
  [[nodiscard]] std::string_view line() const { return line_; }

  void forget_history() { history_.clear(); }

 private:
  enum class Escape { none, begun, sequence };

  Progress enter();
  void take_key(char character);
  void take_escaped(char character);
  void recall(std::size_t age);
  void replace(std::size_t from, std::size_t to, std::string_view text);
  void move_to(std::size_t position);
  [[nodiscard]] std::size_t previous() const;
  [[nodiscard]] std::size_t next() const;

  Output output_;
  bool visible_ = true;
  std::string line_;
  std::size_t cursor_ = 0;
  /// What the keys since the last output have done to the screen.
  std::string echo_;
  Escape escape_ = Escape::none;
  char escape_parameter_ = 0;
  bool after_return_ = false;
  std::deque<std::string> history_;  ///< The latest first.
  std::size_t age_ = 0;              ///< 0 for a new line, 1 for the latest.
};

}  // namespace host
