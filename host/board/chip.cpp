// The GPIO lines, the reset controller and the chip's plain registers.
#include "host/board/chip.h"

#include <bit>
#include <utility>

namespace host {
namespace {

constexpr std::uint32_t kGpioRegisterBytes = 0x20;
constexpr std::uint32_t kChipResetOffset = ResetLines::kChipReset - port::kResetRegister;

/// A GPIO register is one half of a 64-bit value, the low half first.
constexpr unsigned half_shift(std::uint32_t offset) {
  // Offsets 0x0 and 0x8 give shift 0; 0x4 and 0xC give 32.
  return offset % 8 * 8;
}

}  // namespace

// `owner` is only a key by which `forget` finds the watches again. `at` throws for a line outside
// the table.
void Lines::watch(int line, Watcher watcher, const void* owner) {
  watchers_.at(static_cast<std::size_t>(line)).push_back({std::move(watcher), owner});
}

void Lines::forget(const void* owner) {
  for (auto& watches : watchers_)
    std::erase_if(watches, [&](const Watch& w) { return w.owner == owner; });
}

void Lines::set_levels(std::uint64_t levels) {
  // A watcher may change another line, so each is told the level as it is by then.
  for (std::uint64_t changed = std::exchange(levels_, levels) ^ levels; changed != 0;
       changed &= changed - 1) {
    const int line = std::countr_zero(changed);
    for (const Watch& watch : watchers_[static_cast<std::size_t>(line)]) watch.watcher(level(line));
  }
}

Gpio::Gpio() : Lines(~std::uint64_t{0}), RegisterBlock(port::kGpioInput, kGpioRegisterBytes) {}

// Records only what the outside does to the line. While the line is an output its level still
// comes from `data_`, and the pull shows once it is an input again.
void Gpio::pull_low(int line, bool low) {
  const std::uint64_t bit = std::uint64_t{1} << line;
  pulled_low_ = low ? pulled_low_ | bit : pulled_low_ & ~bit;
  settle();
}

std::uint64_t* Gpio::setting_at(std::uint32_t offset) {
  // Rounds down to the start of the register pair, so both halves reach the same 64-bit setting.
  // The input pair has no setting: reads fall back to the live levels, and writes are refused.
  switch (port::kGpioInput + offset / 8 * 8) {
    case port::kGpioOutput:
      return &data_;
    case port::kGpioDirection:
      return &inputs_;
    case port::kGpioEnable:
      return &enabled_;
    default:
      return nullptr;
  }
}

std::optional<std::uint32_t> Gpio::read_register(std::uint32_t offset) {
  const std::uint64_t* const setting = setting_at(offset);
  return static_cast<std::uint32_t>((setting != nullptr ? *setting : levels()) >>
                                    half_shift(offset));
}

bool Gpio::write_register(std::uint32_t offset, std::uint32_t value) {
  std::uint64_t* const setting = setting_at(offset);
  if (setting == nullptr) return false;
  const unsigned shift = half_shift(offset);
  *setting = (*setting & ~(std::uint64_t{0xFFFF'FFFF} << shift)) | std::uint64_t{value} << shift;
  settle();
  return true;
}

void Gpio::settle() {
  set_levels((data_ & outputs()) | (~pulled_low_ & ~outputs()));
}

ResetLines::ResetLines() : Lines(0), RegisterBlock(port::kResetRegister, 8) {}

std::optional<std::uint32_t> ResetLines::read_register(std::uint32_t offset) {
  return offset == kChipResetOffset ? 0 : static_cast<std::uint32_t>(levels());
}

bool ResetLines::write_register(std::uint32_t offset, std::uint32_t value) {
  if (offset != kChipResetOffset) {
    set_levels(value);
  } else if (value != 0 && chip_reset_) {
    chip_reset_();
  }
  return true;
}

std::optional<std::uint32_t> PlainRegisters::read_register(std::uint32_t offset) {
  // The division is exact because the bus passes on aligned accesses only and `RegisterBlock` only
  // words.
  return words_[offset / 4];
}

bool PlainRegisters::write_register(std::uint32_t offset, std::uint32_t value) {
  words_[offset / 4] = value;
  return true;
}

// Built on first use, which may be inside a bus lookup. Nothing in its construction may access the
// bus, since the lookup would enter this initialization again.
Chip& chip() {
  static Chip the_chip;
  return the_chip;
}

}  // namespace host
