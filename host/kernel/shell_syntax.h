// The shell's grammar: `routine 1, 0x20, "text"`, `routine(1)`, `variable` and `variable = 5`.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "port/shell.h"

namespace host {

struct Statement {
  static constexpr std::size_t kMostArguments = 12;

  std::string_view name;
  bool is_assignment = false;
  std::array<port::ShellValue, kMostArguments> values{};
  std::size_t count = 0;

  [[nodiscard]] std::span<const port::ShellValue> arguments() const {
    return {values.data(), count};
  }
};

/// Numbers and texts are written as in C. Texts are decoded in place, so the statement points into
/// `line`. Returns nothing for a line that does not follow the grammar.
std::optional<Statement> parse_statement(std::span<char> line);

}  // namespace host
