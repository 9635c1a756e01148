// The parts of the chip that other models are wired to: RAM, the GPIO lines and the reset lines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/board/bus.h"
#include "port/chip.h"

namespace host {

/// 64 signal lines that models may watch. A watcher must live as long as the lines can change.
class Lines {
 public:
  using Watcher = std::function<void(bool level)>;

  explicit Lines(std::uint64_t levels) : levels_(levels) {}

  [[nodiscard]] bool level(int line) const { return (levels_ >> line & 1U) != 0; }
  [[nodiscard]] std::uint64_t levels() const { return levels_; }

  /// Calls `watcher` after each change of that line. It must not spend time. A model that does not
  /// live as long as the chip names itself as `owner`, and is forgotten before it goes.
  void watch(int line, Watcher watcher, const void* owner = nullptr);
  void forget(const void* owner);

 protected:
  void set_levels(std::uint64_t levels);

 private:
  std::uint64_t levels_;
  struct Watch {
    Watcher watcher;
    const void* owner;
  };
  std::array<std::vector<Watch>, 64> watchers_;
};

/// The general-purpose lines. A line is high unless the chip or the board pulls it low.
class Gpio : public Lines, RegisterBlock {
 public:
  Gpio();

  /// The board's side of a line, which shows while the chip does not drive it.
  void pull_low(int line, bool low);

 private:
  std::optional<std::uint32_t> read_register(std::uint32_t offset) override;
  bool write_register(std::uint32_t offset, std::uint32_t value) override;
  std::uint64_t* setting_at(std::uint32_t offset);
  [[nodiscard]] std::uint64_t outputs() const { return enabled_ & ~inputs_; }
  void settle();

  std::uint64_t data_ = ~std::uint64_t{0};
  std::uint64_t inputs_ = ~std::uint64_t{0};
  std::uint64_t enabled_ = 0;
  std::uint64_t pulled_low_ = 0;
};

/// The reset controller. A high line lets its module run; all are low after power-on. The line
/// numbers are `port::ResetLine`.
class ResetLines : public Lines, RegisterBlock {
 public:
  ResetLines();

  /// A write here resets the whole chip.
  static constexpr port::Address kChipReset = port::kResetRegister + 4;

  /// What happens when the firmware resets the whole chip.
  void on_chip_reset(std::function<void()> action) { chip_reset_ = std::move(action); }

 private:
  std::optional<std::uint32_t> read_register(std::uint32_t offset) override;
  bool write_register(std::uint32_t offset, std::uint32_t value) override;

  std::function<void()> chip_reset_;
};

/// Configuration and status words that no model acts on: they keep what is written.
class PlainRegisters : RegisterBlock {
 public:
  PlainRegisters(port::Address base, std::uint32_t size)
      : RegisterBlock(base, size), words_(size / 4) {}

 private:
  std::optional<std::uint32_t> read_register(std::uint32_t offset) override;
  bool write_register(std::uint32_t offset, std::uint32_t value) override;

  std::vector<std::uint32_t> words_;
};

struct Chip {
  /// The boot loader leaves its own size here, as a 32-bit word.
  static constexpr std::uint32_t kLoaderSizeOffset = 0x300;

  Memory ram{port::kRamBase, port::kRamSize, std::chrono::nanoseconds(20)};
  Gpio gpio;
  ResetLines reset_lines;
  PlainRegisters memory_interface{0xA8610800, 0x100};
  PlainRegisters pin_functions{0xA8611608, 0xF8};
  PlainRegisters boot_configuration{0xA8611A00, 0x100};
  PlainRegisters port_configuration{0xA8642884, 4};
};

/// The one chip. It is on the bus from the first call.
Chip& chip();

}  // namespace host
