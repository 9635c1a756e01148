// The automatic call test's settings and counters, as a developer reaches them from the shell.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "port/shell.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

/// Calls a routine of the shell, or reads or writes a variable, by its name. Empty when the shell
/// has no such name or refuses the call.
std::optional<std::int64_t> type(std::string_view name, const std::vector<std::int64_t>& numbers) {
  const port::ShellSymbol* symbol = port::ShellSymbol::first;
  while (symbol != nullptr && symbol->name != name) symbol = symbol->next;
  if (symbol == nullptr) return std::nullopt;
  std::vector<port::ShellValue> arguments;
  for (const std::int64_t number : numbers) arguments.push_back({.number = number});
  const std::optional<port::ShellValue> result = symbol->invoke(arguments);
  if (!result) return std::nullopt;
  return result->number;
}

// Every setting and counter is a variable of the shell, which reads back what was written.
TEST(CallHarness, EachSettingAndCounterIsAShellVariable) {
  const char* const variables[] = {
      "test_start",         "orv_call_test_mode", "orv_call_setup_time", "orv_call_comm_time",
      "orv_call_idle_time", "tx_call_try_count",  "call_try_count",      "rtp_call_show",
      "lcs_start_flag",     "lcs_response_key",   "lcs_response_time",
  };
  for (const char* name : variables) {
    const std::optional<std::int64_t> before = type(name, {});
    ASSERT_TRUE(before.has_value()) << name << " is not in the shell";
    EXPECT_EQ(type(name, {4321}), 4321) << name;
    EXPECT_EQ(type(name, {}), 4321) << name;
    type(name, {*before});
  }
}

// The routines change the variables that the shell shows: the test's switch, both counters, and the
// media counter's display.
TEST(CallHarness, TheRoutinesSetTheVariablesThatTheShellShows) {
  tests::in_task([] {
    const struct {
      const char* routine;
      std::vector<std::int64_t> arguments;
      const char* variable;
      std::int64_t value;
    } steps[] = {
        {"orv_test_start", {7}, "test_start", 7},
        {"orv_test_start", {0}, "test_start", 0},
        {"set_tx_call", {12}, "tx_call_try_count", 12},
        {"increse_tx_call", {0}, "tx_call_try_count", 13},
        {"clear_tx_call", {}, "tx_call_try_count", 0},
        {"set_total_call", {9}, "call_try_count", 9},
        {"increse_total_call", {}, "call_try_count", 10},
        {"clear_total_call", {}, "call_try_count", 0},
        {"set_total_call", {5}, "call_try_count", 5},
        {"autocall_ready", {}, "call_try_count", 0},
        {"autocall_ready", {}, "rtp_call_show", 1},
    };
    for (const auto& [routine, arguments, variable, value] : steps) {
      ASSERT_TRUE(type(routine, arguments).has_value()) << routine << " is not in the shell";
      EXPECT_EQ(type(variable, {}), value) << routine << " then " << variable;
    }
    // A bench script waits for the answer of the routine that readies the auto-answer.
    EXPECT_EQ(type("autocall_ready", {}), 1);
    type("rtp_call_show", {0});
  });
}

}  // namespace
}  // namespace orv
