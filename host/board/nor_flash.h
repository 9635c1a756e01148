// The 4 MB NOR flash chip: its command sequences, its status polling and its faults.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/board/bus.h"

namespace host {

/// A 16-bit chip with eight blocks of 8 KB at the bottom and blocks of 64 KB above them.
///
/// A program or an erase changes the content at once and then keeps the chip busy, showing status
/// in place of data. A program that would have to set a bit fails, as it does on the real chip.
///
/// A power cut falls inside an operation, as on the real chip: a word being programmed keeps some
/// of the bits that the program would clear, and a block being erased gets only some of the bits
/// that the erase would set. Which ones is drawn from the seed, the operation's number and its
/// place, so that the same seed and the same operations leave the same bytes.
class NorFlash : public BusDevice {
 public:
  static constexpr port::Address kBase = 0xB000'0000;
  static constexpr std::uint32_t kSize = 0x40'0000;
  static constexpr Time kProgramTime = std::chrono::microseconds(9);
  static constexpr Time kEraseTime = std::chrono::milliseconds(400);

  /// `content` is `kSize` bytes and outlives the chip.
  explicit NorFlash(base::MutableBytes content, std::uint64_t seed = 0);

  /// Cuts the power inside the operation that many more programs or erases on, which is left half
  /// done, and then calls `cut`; for 0, as the next one is about to, which changes nothing. No
  /// other takes effect until `reset`.
  void cut_power_after(std::uint64_t operations, std::function<void()> cut);
  /// What is left of that count.
  [[nodiscard]] std::optional<std::uint64_t> operations_to_cut() const {
    return cut_ ? std::optional(cut_at_ - operations_) : std::nullopt;
  }

  /// Every program and erase now fails and changes nothing, until `reset`.
  void stick() { stuck_ = true; }

  /// The 16-bit word at `offset` is worn: its programs work and read back right, but when the
  /// chip next programs another word or erases, it goes back to what it held before them, so that
  /// only a later read shows the fault. Until `reset`.
  void wear(std::uint32_t offset) { worn_ = Worn{offset & ~1U}; }

  /// As at power-on: reading, and with no fault.
  void reset();

  /// The programs and erases that were started.
  [[nodiscard]] std::uint64_t operations() const { return operations_; }

  std::optional<std::uint32_t> read(std::uint32_t offset, Width width) override;
  bool write(std::uint32_t offset, Width width, std::uint32_t value) override;
  bool read_block(std::uint32_t offset, base::MutableBytes out) override;

 private:
  /// How far a command sequence has come.
  enum class Step {
    reading,
    unlocking,
    unlocked,
    program,
    erase_armed,
    erase_unlocking,
    erase_unlocked,
  };

  [[nodiscard]] bool shows_status() const { return failed_ || now() < busy_until_; }
  [[nodiscard]] bool works() const { return powered_ && !stuck_; }
  [[nodiscard]] Step step_after(std::uint32_t offset, std::uint16_t value) const;
  std::uint16_t status();
  void program(std::uint32_t offset, std::uint16_t word);
  void erase(std::uint32_t offset);
  void begin_operation(Time duration, std::uint16_t target, bool succeeds);
  /// Whether the power goes inside the operation that is starting.
  [[nodiscard]] bool is_cut_inside() const { return cut_ && operations_ + 1 >= cut_at_; }
  /// Takes `cell` to `target`, repeated over it; or, when the power goes inside this operation,
  /// each bit that differs only by chance, as far as the operation had come.
  void change(base::MutableBytes cell, base::Bytes target) const;
  /// Puts a worn word back as it was, as an operation elsewhere begins.
  void lose_worn_word();

  base::MutableBytes content_;
  std::uint64_t seed_;
  Step step_ = Step::reading;

  Time busy_until_{};
  std::uint16_t target_ = 0;  ///< What the word will read when the operation has ended.
  unsigned polls_ = 0;
  bool failed_ = false;

  bool stuck_ = false;
  struct Worn {
    std::uint32_t offset;
    /// What it held before the programs that it is about to lose.
    std::optional<std::array<std::uint8_t, 2>> held;
  };
  std::optional<Worn> worn_;
  bool powered_ = true;
  std::uint64_t operations_ = 0;
  std::uint64_t cut_at_ = 0;
  std::function<void()> cut_;
};

}  // namespace host
