// The keys of the line editor, and how it keeps the screen like the line.
#include "host/kernel/line_editor.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace host {
namespace {

// Keys change line_ and cursor_, and every change also appends to echo_ the characters and
// backspaces that repeat it on the screen. That text is printed when show or enter runs. take
// sends a character to enter, take_key or take_escaped; edits go through replace, which moves the
// cursor with move_to. Positions are byte offsets, but backspaces are counted in characters, each
// taken to be one column wide. Call begin before each new line.
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kRememberedLines = 20;
constexpr char kEscape = '\x1B';
constexpr char kRubOut = '\x7F';

constexpr char control(char letter) {
  return static_cast<char>(letter & 0x1F);
}

/// A later byte of a UTF-8 character.
bool continues(char byte) {
  return (byte & 0xC0) == 0x80;
}

std::size_t columns(std::string_view text) {
  return text.size() - static_cast<std::size_t>(std::ranges::count_if(text, continues));
}

}  // namespace

// after_return_ is left alone, so the LF of a CR LF pair is still swallowed when it arrives after
// the next line has begun.
void LineEditor::begin(bool visible) {
  visible_ = visible;
  line_.clear();
  echo_.clear();
  cursor_ = age_ = 0;
}

LineEditor::Progress LineEditor::take(char character) {
  if (std::exchange(after_return_, character == '\r') && character == '\n')
    return Progress::editing;
  if (character == '\r' || character == '\n') return enter();
  // With text on the line, ^D goes on to take_key and deletes the character at the cursor.
  if (character == control('D') && line_.empty()) return Progress::ended;
  if (escape_ == Escape::none) {
    take_key(character);
  } else {
    take_escaped(character);
  }
  return Progress::editing;
}

LineEditor::Progress LineEditor::take_end_of_input() {
  return line_.empty() ? Progress::ended : enter();
}

void LineEditor::show() {
  if (visible_) output_(echo_);
  echo_.clear();
}

LineEditor::Progress LineEditor::enter() {
  // A half-received escape sequence must not swallow the first key of the next line.
  escape_ = Escape::none;
  show();
  output_("\n");
  if (visible_ && !line_.empty() && (history_.empty() || history_.front() != line_)) {
    history_.push_front(line_);
    if (history_.size() > kRememberedLines) history_.pop_back();
  }
  return Progress::entered;
}

void LineEditor::take_key(char character) {
  switch (character) {
    case kEscape:
      escape_ = Escape::begun;
      break;
    case kRubOut:
    case '\b':
      replace(previous(), cursor_, "");
      break;
    case control('A'):
      move_to(0);
      break;
    case control('D'):
      replace(cursor_, next(), "");
      break;
    case control('E'):
      move_to(line_.size());
      break;
    case control('U'):
      replace(0, line_.size(), "");
      break;
    // A real tab has no fixed width, which would upset the count of backspaces.
    case '\t':
      take_key(' ');
      break;
    default:
      // Without the cast, bytes of UTF-8 characters would be negative where char is signed, and
      // would be dropped.
      if (static_cast<unsigned char>(character) >= ' ' && line_.size() < kLongestLine) {
        replace(cursor_, cursor_, {&character, 1});
      }
  }
}

void LineEditor::take_escaped(char character) {
  if (escape_ == Escape::begun) {
    escape_ = character == '[' || character == 'O' ? Escape::sequence : Escape::none;
    escape_parameter_ = 0;
    return;
  }
  if (base::is_digit(character) || character == ';') {
    // Only the last one is kept: ESC [ 3 ~ acts on '3', while ESC [ 1 ; 5 C acts on 'C', like a
    // plain right arrow.
    escape_parameter_ = character;
    return;
  }
  escape_ = Escape::none;
  switch (character == '~' ? escape_parameter_ : character) {
    case 'A':
      recall(age_ + 1);
      break;
    case 'B':
      recall(age_ > 0 ? age_ - 1 : 0);
      break;
    case 'C':
      move_to(next());
      break;
    case 'D':
      move_to(previous());
      break;
    case '1':
    case 'H':
      move_to(0);
      break;
    case '4':
    case 'F':
      move_to(line_.size());
      break;
    case '3':
      replace(cursor_, next(), "");
      break;
    default:
      break;
  }
}

void LineEditor::recall(std::size_t age) {
  if (!visible_ || age > history_.size() || age == age_) return;
  age_ = age;
  replace(0, line_.size(), age == 0 ? std::string_view() : history_[age - 1]);
}

// Reprints the tail and blanks what is left over. Backspace in "abc" with the cursor at 2 makes
// the line "ac" and echoes: back, "c", space, back, back. The first move must come before the
// edit, because it measures the old text.
void LineEditor::replace(std::size_t from, std::size_t to, std::string_view text) {
  move_to(from);
  const std::size_t removed = columns(line_.substr(from, to - from));
  const std::size_t left_over = removed - std::min(removed, columns(text));
  line_.replace(from, to - from, text);
  move_to(line_.size());
  echo_.append(left_over, ' ').append(left_over, '\b');
  move_to(from + text.size());
}

void LineEditor::move_to(std::size_t position) {
  if (position < cursor_) {
    echo_.append(columns(line_.substr(position, cursor_ - position)), '\b');
  } else {
    echo_ += line_.substr(cursor_, position - cursor_);
  }
  cursor_ = position;
}

std::size_t LineEditor::previous() const {
  std::size_t position = cursor_;
  while (position > 0 && continues(line_[--position])) {
  }
  return position;
}

std::size_t LineEditor::next() const {
  std::size_t position = std::min(cursor_ + 1, line_.size());
  while (position < line_.size() && continues(line_[position])) ++position;
  return position;
}

}  // namespace host
