// The operating system's shell: its symbols, its task and its own few routines.
#include "port/shell.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "host/kernel/console.h"
#include "host/kernel/login.h"
#include "host/kernel/scheduler.h"
#include "host/kernel/shell_syntax.h"
#include "port/console.h"
#include "port/task.h"

namespace host {
namespace {

using port::ShellSymbol;
using port::ShellValue;

constexpr int kShellPriority = 1;
constexpr std::size_t kLongestLine = 4096;

// Symbols are listed at made-up addresses, in the order of their names: the same in every run of
// an image, and saying nothing of the host's memory.
constexpr std::uint32_t kFirstAddress = 0x80010000;
constexpr std::uint32_t kAddressStep = 0x10;

/// Not on the shell's stack, for a shell that is restarted stays logged in.
bool logged_in = false;

std::string_view name_of(const ShellSymbol* symbol) {
  return symbol->name;
}

const std::vector<const ShellSymbol*>& symbols() {
  static const auto sorted = [] {
    std::vector<const ShellSymbol*> all;
    for (const auto* symbol = ShellSymbol::first; symbol != nullptr; symbol = symbol->next) {
      all.push_back(symbol);
    }
    std::ranges::sort(all, {}, name_of);
    return all;
  }();
  return sorted;
}

bool is_routine(const ShellSymbol& symbol) {
  return symbol.kind == ShellSymbol::Kind::routine;
}

void print_value(const ShellValue& value) {
  console_fresh_line();
  if (value.text) {
    port::printf("value = \"%.*s\"\n", static_cast<int>(value.text->size()), value.text->data());
  } else {
    port::printf("value = %lld = 0x%x\n", static_cast<long long>(value.number),
                 static_cast<std::uint32_t>(value.number));
  }
}

void execute(const Statement& statement) {
  const auto found = std::ranges::find(symbols(), statement.name, name_of);
  if (found == symbols().end()) {
    port::printf("undefined symbol: %.*s\n", static_cast<int>(statement.name.size()),
                 statement.name.data());
    return;
  }
  const ShellSymbol& symbol = **found;
  if (is_routine(symbol) && statement.is_assignment) {
    port::printf("%s is a routine, and cannot be set\n", symbol.name);
  } else if (!is_routine(symbol) && !statement.is_assignment && statement.count > 0) {
    port::printf("%s is a variable, and cannot be called\n", symbol.name);
  } else if (const auto value = symbol.invoke(statement.arguments())) {
    print_value(*value);
  } else {
    port::printf("wrong arguments for %s\n", symbol.name);
  }
}

void logout() {
  logged_in = false;
  console_forget_history();
}

void serve_line() {
  std::array<char, kLongestLine> buffer;
  console_fresh_line();
  port::console_write("-> ");
  const auto line = port::console_read_line(buffer);
  if (!line) return logout();
  if (base::trim(*line).empty()) return;
  // A line that fills the buffer may have been cut, and half a command is not to be obeyed.
  const bool whole = line->size() < buffer.size();
  const auto statement = whole ? parse_statement({buffer.data(), line->size()}) : std::nullopt;
  if (!statement) return port::console_write("syntax error\n");
  execute(*statement);
}

void shell_task() {
  while (logged_in || (logged_in = log_in())) serve_line();
  console_fresh_line();
}

void lkup(std::optional<std::string_view> part) {
  std::uint32_t address = kFirstAddress;
  for (const ShellSymbol* symbol : symbols()) {
    if (name_of(symbol).find(part.value_or("")) != std::string_view::npos) {
      port::printf("%-36s 0x%08x %s\n", symbol->name, address,
                   is_routine(*symbol) ? "routine" : "variable");
    }
    address += kAddressStep;
  }
}

void help() {
  port::console_write(
      "routine 1, 0x20, \"text\"   Call a routine\n"
      "variable                  Show a variable\n"
      "variable = 5              Set a variable\n"
      "lkup [\"text\"]             List routines and variables, with their addresses\n"
      "i                         List the tasks\n"
      "tt \"task\"                 Show a task's stack trace\n"
      "dbgcmd [\"command\"]        Enter the developer shell, or give it one command\n"
      "logout                    Go back to the login\n");
}

SHELL_ROUTINE(help);
SHELL_ROUTINE(lkup);
SHELL_ROUTINE(logout);

}  // namespace

void power_off_shell() {
  logged_in = false;
}

}  // namespace host

namespace port {

int shellInit(std::size_t stack_bytes) {
  const TaskId task = taskSpawn("tShell", host::kShellPriority, stack_bytes, host::shell_task);
  return task != TaskId::none ? OK : ERROR;
}

std::optional<std::int64_t> shellCallAddress(std::uint32_t address,
                                             std::span<const std::uint32_t> arguments) {
  const std::uint32_t offset = address - host::kFirstAddress;
  const std::size_t index = offset / host::kAddressStep;
  if (offset % host::kAddressStep != 0 || index >= host::symbols().size()) return std::nullopt;
  const ShellSymbol& symbol = *host::symbols()[index];
  if (!host::is_routine(symbol)) return std::nullopt;

  host::Statement call;
  for (const std::uint32_t word : arguments.first(std::min(arguments.size(), call.values.size()))) {
    call.values[call.count++] = {word};
  }
  // A call with too many arguments is refused before anything runs, so fewer can be tried.
  for (;; --call.count) {
    if (const auto result = symbol.invoke(call.arguments())) return result->number;
    if (call.count == 0) return std::nullopt;
  }
}

}  // namespace port
