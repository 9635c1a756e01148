// The 4 MB NOR flash chip: its command sequences, its status polling and its faults.
#include "host/board/nor_flash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>

namespace host {
namespace {

constexpr Time kAccessTime = std::chrono::nanoseconds(90);
constexpr Time kLongestPoll = std::chrono::milliseconds(1);

constexpr std::uint32_t kSmallBlock = 0x2000;
constexpr std::uint32_t kLargeBlock = 0x1'0000;

constexpr std::uint32_t kCommandOffset = 0xAAA;
constexpr std::uint32_t kUnlockOffset = 0x554;
constexpr std::uint16_t kEraseBlockCommand = 0x30;
constexpr std::uint16_t kResetCommand = 0xF0;

constexpr std::uint16_t kDataPollBit = 0x80;
constexpr std::uint16_t kToggleBit = 0x40;
constexpr std::uint16_t kTimedOutBit = 0x20;

constexpr std::array<std::uint8_t, 1> kErased{0xFF};

/// A cut near either end of an operation is the hardest to tell from one that never began or one
/// that ended, so a third of the cuts fall near the start and a third near the end: there, how far
/// the operation came is a chance raised to this power.
constexpr double kNearAnEnd = 8;

/// The chance in [0, 1) that a draw gives.
double chance(std::mt19937_64& draw) {
  constexpr int kMantissaBits = 53;
  return std::ldexp(static_cast<double>(draw() >> (64 - kMantissaBits)), -kMantissaBits);
}

/// The same seed, operation and cell always give the same draws, and neighbours unrelated ones.
std::mt19937_64 draws_for(std::uint64_t seed, std::uint64_t operation, std::uint64_t cell) {
  std::seed_seq mixed{seed, seed >> 32U, operation, operation >> 32U, cell};
  return std::mt19937_64(mixed);
}

}  // namespace

NorFlash::NorFlash(base::MutableBytes content, std::uint64_t seed)
    : BusDevice(kBase, kSize, kAccessTime), content_(content), seed_(seed) {}

void NorFlash::cut_power_after(std::uint64_t operations, std::function<void()> cut) {
  powered_ = operations > 0;
  cut_at_ = operations_ + operations;
  cut_ = std::move(cut);
}

void NorFlash::reset() {
  step_ = Step::reading;
  busy_until_ = {};
  failed_ = false;
  stuck_ = false;
  worn_.reset();
  powered_ = true;
  cut_ = nullptr;
}

std::optional<std::uint32_t> NorFlash::read(std::uint32_t offset, Width width) {
  // A poll loop would go round millions of times in an erase. From its second pass on, one access
  // stands for all that fit in a millisecond: the same simulated time, for next to none of ours.
  if (now() < busy_until_ && polls_ > 0) spend(std::min(busy_until_ - now(), kLongestPoll));

  if (shows_status()) {
    const std::uint32_t word = status();
    return width == Width::word ? word << 16U | word : word;
  }
  base::ByteReader data(content_.subspan(offset));
  return width == Width::byte ? data.u8() : width == Width::half ? data.be16() : data.be32();
}

bool NorFlash::read_block(std::uint32_t offset, base::MutableBytes out) {
  if (shows_status()) {
    std::ranges::fill(out, static_cast<std::uint8_t>(status()));
  } else {
    std::ranges::copy(content_.subspan(offset, out.size()), out.begin());
  }
  return true;
}

bool NorFlash::write(std::uint32_t offset, Width width, std::uint32_t value) {
  if (width != Width::half) return false;
  if (now() < busy_until_) return true;

  const auto word = static_cast<std::uint16_t>(value);
  if (failed_) {
    failed_ = word != kResetCommand;
    return true;
  }
  const Step step = std::exchange(step_, step_after(offset, word));
  if (step == Step::program) program(offset, word);
  if (step == Step::erase_unlocked && word == kEraseBlockCommand) erase(offset);
  return true;
}

/// A write that is out of sequence takes the chip back to reading.
NorFlash::Step NorFlash::step_after(std::uint32_t offset, std::uint16_t value) const {
  struct Transition {
    Step from;
    std::uint32_t offset;
    std::uint16_t value;
    Step to;
  };
  static constexpr Transition kTransitions[] = {
      {Step::reading, kCommandOffset, 0xAA, Step::unlocking},
      {Step::unlocking, kUnlockOffset, 0x55, Step::unlocked},
      {Step::unlocked, kCommandOffset, 0xA0, Step::program},
      {Step::unlocked, kCommandOffset, 0x80, Step::erase_armed},
      {Step::erase_armed, kCommandOffset, 0xAA, Step::erase_unlocking},
      {Step::erase_unlocking, kUnlockOffset, 0x55, Step::erase_unlocked},
  };
  for (const Transition& row : kTransitions) {
    if (row.from == step_ && row.offset == offset && row.value == value) return row.to;
  }
  return Step::reading;
}

std::uint16_t NorFlash::status() {
  auto word = static_cast<std::uint16_t>(~target_ & kDataPollBit);
  if (++polls_ % 2 == 0) word |= kToggleBit;
  if (failed_ && now() >= busy_until_) word |= kTimedOutBit;
  return word;
}

void NorFlash::program(std::uint32_t offset, std::uint16_t word) {
  const base::MutableBytes cell = content_.subspan(offset, 2);
  const auto result = static_cast<std::uint16_t>(base::ByteReader(cell).be16() & word);
  const bool whole = !is_cut_inside();
  if (!worn_ || worn_->offset != (offset & ~1U)) {
    lose_worn_word();
  } else if (!worn_->held) {
    worn_->held = {cell[0], cell[1]};
  }
  if (works()) {
    std::array<std::uint8_t, 2> target{};
    base::ByteWriter(target).be16(result);
    change(cell, target);
  }
  begin_operation(kProgramTime, word, works() && whole && result == word);
}

void NorFlash::erase(std::uint32_t offset) {
  const std::uint32_t size = offset < kLargeBlock ? kSmallBlock : kLargeBlock;
  const base::MutableBytes block = content_.subspan(offset - offset % size, size);
  const bool whole = !is_cut_inside();
  lose_worn_word();
  if (works()) change(block, kErased);
  begin_operation(kEraseTime, 0xFFFF, works() && whole);
}

void NorFlash::change(base::MutableBytes cell, base::Bytes target) const {
  if (!is_cut_inside()) {
    for (std::size_t at = 0; at < cell.size(); ++at) cell[at] = target[at % target.size()];
    return;
  }
  const auto cell_offset = static_cast<std::uint64_t>(cell.data() - content_.data());
  std::mt19937_64 draw = draws_for(seed_, operations_ + 1, cell_offset);
  const double kind = chance(draw);
  const double spread = chance(draw);
  const double progress = kind < 1.0 / 3   ? std::pow(spread, kNearAnEnd)
                          : kind < 2.0 / 3 ? 1 - std::pow(spread, kNearAnEnd)
                                           : spread;
  for (std::size_t at = 0; at < cell.size(); ++at) {
    const auto changing = static_cast<std::uint8_t>(cell[at] ^ target[at % target.size()]);
    for (std::uint8_t bit = 1; bit != 0; bit = static_cast<std::uint8_t>(bit << 1U)) {
      if ((changing & bit) != 0 && chance(draw) < progress) cell[at] ^= bit;
    }
  }
}

void NorFlash::lose_worn_word() {
  if (!worn_ || !worn_->held) return;
  std::ranges::copy(*worn_->held, content_.subspan(worn_->offset, 2).begin());
  worn_->held.reset();
}

void NorFlash::begin_operation(Time duration, std::uint16_t target, bool succeeds) {
  busy_until_ = now() + duration;
  target_ = target;
  polls_ = 0;
  failed_ = !succeeds;
  if (++operations_ >= cut_at_ && cut_) {
    powered_ = false;
    std::exchange(cut_, nullptr)();
  }
}

}  // namespace host
