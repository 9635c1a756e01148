// Calls a firmware routine in this process as the operating system's shell calls it, by its name.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "port/shell.h"

namespace tests {

/// A text argument.
inline port::ShellValue shell_text(std::string_view value) {
  return {0, value};
}

/// The routine's result, or nothing when there is no such routine or the arguments do not fit
/// (which fails the test). A variable is read, or set when given a value, as at the shell.
inline std::optional<port::ShellValue> call_routine(std::string_view routine,
                                                    const std::vector<port::ShellValue>& values) {
  const port::ShellSymbol* symbol = port::ShellSymbol::first;
  while (symbol != nullptr && std::string_view(symbol->name) != routine) symbol = symbol->next;
  if (symbol == nullptr) {
    ADD_FAILURE() << "no routine " << routine;
    return std::nullopt;
  }
  auto result = symbol->invoke(values);
  EXPECT_TRUE(result.has_value()) << "wrong arguments for " << routine;
  return result;
}

/// The number that the routine returns.
inline std::int64_t call_number(std::string_view routine,
                                const std::vector<port::ShellValue>& values) {
  const auto result = call_routine(routine, values);
  return result ? result->number : 0;
}

/// Calls the routine with numbers alone, as a developer types them, when only its effect matters.
inline void call_numbers(std::string_view routine, const std::vector<std::int64_t>& numbers = {}) {
  std::vector<port::ShellValue> values;
  for (const std::int64_t number : numbers) values.push_back({.number = number});
  call_routine(routine, values);
}

}  // namespace tests
