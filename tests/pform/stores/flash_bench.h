// A flash chip with the stores on it, in this process, whose content a test can see and change.
#pragma once

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "host/board/chip.h"
#include "host/board/nor_flash.h"
#include "host/program/events.h"
#include "pform/bsp/env/environment.h"
#include "port/shell.h"
#include "tests/support/in_task.h"
#include "tests/support/new_program.h"

namespace tests {

class FlashBench : public testing::Test, host::Events {
 protected:
  static constexpr std::size_t kEnv = 0x3D'0000;
  static constexpr std::size_t kFfs = 0x3E'0000;
  static constexpr std::size_t kEnd = 0x40'0000;

  FlashBench() {
    host::report_events_to(this);
    set_loader_size(124 * 1024);
    poke(kEnv, {"TIENV0.4", 9});
  }
  ~FlashBench() override { host::report_events_to(nullptr); }

  static void set_loader_size(std::uint32_t size) {
    base::ByteWriter(host::chip().ram.bytes().subspan(0x300)).be32(size);
  }

  static void on_the_board(const std::function<void()>& body) {
    in_task(
        [&] {
          orv::sys_initenv();
          body();
        },
        std::chrono::hours(24));
  }

  [[nodiscard]] std::string peek(std::size_t offset, std::size_t size) const {
    return std::string(base::as_text(content).substr(offset, size));
  }
  void poke(std::size_t offset, std::string_view bytes) {
    base::ByteWriter(std::span(content).subspan(offset)).text(bytes);
  }

  /// Runs `change` once for each of its flash operations, with the power cut inside that one and
  /// the stores as they were at first. `check` then sees what was left. Returns the number of cuts.
  int cut_power_in(const std::function<void()>& change, const std::function<void()>& check) {
    const std::string before = peek(kEnv, kEnd - kEnv);
    for (int operations = 1;; ++operations) {
      SCOPED_TRACE("power cut inside operation " + std::to_string(operations));
      poke(kEnv, before);
      bool cut = false;
      chip.cut_power_after(operations, [&cut] { cut = true; });
      change();
      chip.reset();
      if (!cut || HasFailure()) return operations - 1;
      check();
    }
  }

  /// Calls one of the shell's routines, and returns what it printed.
  std::string shell(std::string_view name, const std::vector<port::ShellValue>& arguments = {}) {
    printed.clear();
    const port::ShellSymbol* symbol = port::ShellSymbol::first;
    while (symbol->name != name) symbol = symbol->next;
    result = symbol->invoke(arguments).value();
    return printed;
  }

  std::vector<std::uint8_t> content = std::vector<std::uint8_t>(kEnd, 0xFF);
  host::NorFlash chip{content};
  std::string printed;
  port::ShellValue result;

 private:
  void console(std::string_view text) override { printed += text; }
};

inline std::string erased(std::size_t size) {
  std::string bytes(size, '\xFF');
  return bytes;
}

}  // namespace tests
