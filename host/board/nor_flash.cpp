// The 4 MB NOR flash chip: its command sequences, its status polling and its faults.
#include "host/board/nor_flash.h"

#include <algorithm>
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

}  // namespace

NorFlash::NorFlash(base::MutableBytes content)
    : BusDevice(kBase, kSize, kAccessTime), content_(content) {}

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
  if (works()) base::ByteWriter(cell).be16(result);
  begin_operation(kProgramTime, word, works() && result == word);
}

void NorFlash::erase(std::uint32_t offset) {
  const std::uint32_t size = offset < kLargeBlock ? kSmallBlock : kLargeBlock;
  if (works()) std::ranges::fill(content_.subspan(offset - offset % size, size), 0xFF);
  begin_operation(kEraseTime, 0xFFFF, works());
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
