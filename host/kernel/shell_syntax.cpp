// Reading a line of the shell.
#include "host/kernel/shell_syntax.h"

#include "base/text.h"

namespace host {
namespace {

bool is_word_character(char c) {
  return base::is_digit(c) || c == '_' || (base::to_lower(c) >= 'a' && base::to_lower(c) <= 'z');
}

class Scanner {
 public:
  explicit Scanner(std::span<char> line) : rest_(line) {}

  bool at_end() {
    skip_blanks();
    return rest_.empty();
  }

  bool take(char wanted) {
    if (at_end() || rest_.front() != wanted) return false;
    advance(1);
    return true;
  }

  std::string_view word() {
    skip_blanks();
    const auto end = std::ranges::find_if_not(rest_, is_word_character);
    return advance(static_cast<std::size_t>(end - rest_.begin()));
  }

  std::optional<port::ShellValue> value() {
    if (take('"')) {
      const auto text = quoted('"');
      return text ? std::optional(port::ShellValue{0, text}) : std::nullopt;
    }
    if (take('\'')) {
      const auto text = quoted('\'');
      if (!text || text->size() != 1) return std::nullopt;
      return port::ShellValue{static_cast<unsigned char>(text->front())};
    }
    return number();
  }

 private:
  std::string_view advance(std::size_t count) {
    const std::string_view passed(rest_.data(), count);
    rest_ = rest_.subspan(count);
    return passed;
  }

  void skip_blanks() {
    while (!rest_.empty() && rest_.front() == ' ') advance(1);
  }

  /// A word of the telephone, signed or not.
  std::optional<port::ShellValue> number() {
    const bool negative = take('-');
    std::string_view digits = word();
    int radix = digits.starts_with('0') ? 8 : 10;
    if (base::equal_ignoring_case(digits.substr(0, 2), "0x")) {
      digits.remove_prefix(2);
      radix = 16;
    }
    const auto size = base::parse_number<std::uint32_t>(digits, radix);
    if (!size) return std::nullopt;
    return port::ShellValue{negative ? -std::int64_t{*size} : std::int64_t{*size}};
  }

  /// Decoding only shortens a text, so its NUL fits where the closing mark stood.
  std::optional<std::string_view> quoted(char mark) {
    const std::span<char> decoded = rest_;
    for (std::size_t length = 0; !rest_.empty(); ++length) {
      const char next = advance(1).front();
      if (next == mark) {
        decoded[length] = '\0';
        return std::string_view(decoded.data(), length);
      }
      const auto character = next == '\\' ? escaped() : next;
      if (!character) break;
      decoded[length] = *character;
    }
    return std::nullopt;
  }

  std::optional<char> escaped() {
    if (rest_.empty()) return std::nullopt;
    switch (const char letter = advance(1).front()) {
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case 't':
        return '\t';
      case 'x':
        return base::parse_number<std::uint8_t>(advance(std::min<std::size_t>(2, rest_.size())),
                                                16);
      default:
        return letter;
    }
  }

  std::span<char> rest_;
};

}  // namespace

std::optional<Statement> parse_statement(std::span<char> line) {
  Scanner scanner(line);
  Statement statement{scanner.word(), scanner.take('=')};
  const bool bracketed = !statement.is_assignment && scanner.take('(');
  while (bracketed ? !scanner.take(')') : !scanner.at_end()) {
    if (statement.count > 0) scanner.take(',');
    const auto value = scanner.value();
    if (!value || statement.count == Statement::kMostArguments) return std::nullopt;
    statement.values[statement.count++] = *value;
  }
  if (statement.name.empty() || !scanner.at_end()) return std::nullopt;
  if (statement.is_assignment && statement.count != 1) return std::nullopt;
  return statement;
}

}  // namespace host
