// Stack traces, named from the program's own symbol table.
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/kernel/scheduler.h"
#include "port/console.h"

namespace host {
namespace {

// "orv::(anonymous namespace)::poll(int) [clone .cold]" becomes "orv::poll".
std::string plain_name(const char* symbol) {
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(symbol, nullptr, nullptr, nullptr), std::free);
  std::string name = demangled ? demangled.get() : symbol;
  constexpr std::string_view kAnonymous = "(anonymous namespace)::";
  for (auto at = name.find(kAnonymous); at != std::string::npos; at = name.find(kAnonymous)) {
    name.erase(at, kAnonymous.size());
  }
  return name.substr(0, name.find('('));
}

// One function a line, innermost first, without the frames that switch and trace fibers.
std::string describe(const std::vector<void*>& frames) {
  static const Dwfl_Callbacks callbacks = {
      .find_elf = dwfl_linux_proc_find_elf,
      .find_debuginfo = [](auto...) { return -1; },
  };
  const std::unique_ptr<Dwfl, decltype(&dwfl_end)> symbols(dwfl_begin(&callbacks), dwfl_end);
  dwfl_linux_proc_report(symbols.get(), getpid());
  dwfl_report_end(symbols.get(), nullptr, nullptr);

  std::string text;
  for (void* const frame : frames) {
    // A return address lies just behind its call, which may be the last thing in its function.
    const Dwarf_Addr call = reinterpret_cast<Dwarf_Addr>(frame) - 1;
    const char* const symbol = dwfl_module_addrname(dwfl_addrmodule(symbols.get(), call), call);
    if (symbol == nullptr) continue;
    const std::string name = plain_name(symbol);
    const bool machinery = name.starts_with("host::Fiber") || name == "host::trace_here" ||
                           name.ends_with("backtrace") || name.ends_with("_fcontext");
    if (!machinery) text += "  " + name + "\n";
  }
  return text;
}

}  // namespace

void panic(const char* what) {
  const Task* const task = running_task();
  std::fprintf(stderr, "PANIC in %s: %s\n%s", task != nullptr ? task->name.c_str() : "no task",
               what, describe(trace_here()).c_str());
  std::abort();
}

}  // namespace host

namespace port {

int tt(TaskId task) {
  host::Task* const found = host::tasks().find(task);
  if (found == nullptr) return host::fail(Errno::invalid_id);
  const bool self = found == host::running_task();
  console_write(host::describe(self ? host::trace_here() : found->fiber.trace()));
  return OK;
}

}  // namespace port
