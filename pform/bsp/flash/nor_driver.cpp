// The driver of the 4 MB NOR flash, and the lock that all flash work is done under.
#include "pform/bsp/flash/nor_driver.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pform/application/network/upgrade/upgrade.h"
#include "port/console.h"
#include "port/interrupt.h"
#include "port/shell.h"
#include "port/sync.h"
#include "port/task.h"

namespace orv {

std::uint32_t total_flash = 0;

namespace {

constexpr port::Address kMemoryConfiguration = 0xA861'0810;
constexpr std::uint32_t kDoubleBlocksBit = 0x2;
constexpr std::uint32_t kSmallBlock = 0x2000;
constexpr std::uint32_t kLargeBlock = 0x1'0000;

constexpr port::Address kCommandAddress = kFlashBase + 0xAAA;
constexpr port::Address kUnlockAddress = kFlashBase + 0x554;
constexpr std::uint16_t kEraseSetUp = 0x80;
constexpr std::uint16_t kEraseBlock = 0x30;
constexpr std::uint16_t kProgramWord = 0xA0;
constexpr std::uint16_t kResetToRead = 0xF0;

constexpr std::uint16_t kErasedWord = 0xFFFF;
constexpr std::uint16_t kDataPollBit = 0x80;
constexpr std::uint16_t kTimedOutBit = 0x20;
constexpr std::uint32_t kErasePolls = 625'000'000;
constexpr std::uint32_t kProgramPolls = 625'000;

enum class FlashStatus : std::uint32_t { done = 0, timed_out = 0x20, no_answer = 0xEEEE'0001 };
enum class EraseReport { none, dots, upgrade_screen };

bool sequence_open = false;

/// None before the first task, when there is nobody to keep out. An interrupt gets the lock too,
/// so that taking it there fails as loudly as any other call that may wait.
port::SemId flash_mutex() {
  if (port::taskIdSelf() == port::TaskId::none && !port::intContext()) return port::SemId::none;
  static const port::SemId mutex = port::semMCreate();
  return mutex;
}

constexpr port::Address uncached(port::Address address) {
  return (address & 0x1FFF'FFFFU) | 0xA000'0000U;
}

constexpr bool is_flash(port::Address address) {
  return uncached(address) - kFlashBase < kFlashSize;
}

void unlock_chip() {
  port::write16(kCommandAddress, 0xAA);
  port::write16(kUnlockAddress, 0x55);
}

void send_command(std::uint16_t command) {
  unlock_chip();
  port::write16(kCommandAddress, command);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the flash driver's fixed routine name.
FlashStatus _FlashOperationComplete(port::Address address, std::uint16_t expected,
                                    std::uint32_t max_polls) {
  for (std::uint32_t polls = 0; polls < max_polls; ++polls) {
    const std::uint16_t word = port::read16(address);
    if (word == expected) return FlashStatus::done;
    if (((word ^ expected) & kDataPollBit) == 0 || (word & kTimedOutBit) == 0) continue;

    // The operation may have ended just as the time-out flag was read.
    if (port::read16(address) == expected) return FlashStatus::done;
    port::write16(address, kResetToRead);
    return FlashStatus::timed_out;
  }
  port::write16(address, kResetToRead);
  return FlashStatus::no_answer;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the flash driver's fixed routine name.
void _FlashErrorOut(const char* operation, FlashStatus status) {
  if (status == FlashStatus::done) return;
  port::printf("Flash '%s' operation Failed: sts=%08x\n", operation, static_cast<unsigned>(status));
}

bool erase_block(port::Address block) {
  send_command(kEraseSetUp);
  unlock_chip();
  port::write16(block, kEraseBlock);
  const FlashStatus status = _FlashOperationComplete(block, kErasedWord, kErasePolls);
  _FlashErrorOut("Erase Block", status);
  return status == FlashStatus::done;
}

bool check_range(port::Address address, std::uint32_t length) {
  if (!is_flash(address)) {
    port::printf("Invalid flash address %x\n", address);
    return false;
  }
  if (length > kFlashBase + kFlashSize - uncached(address)) {
    port::printf("invalid flash address %x\n", address + length - 1);
    return false;
  }
  return true;
}

int erase_range(port::Address address, std::uint32_t length, EraseReport report) {
  const FlashLock lock;
  sequence_open = false;
  if (length == 0 || !check_range(address, length)) return 0;

  port::Address block = FWBGetNextBlock(address) - FWBGetBlockSize(address);
  const port::Address end = FWBGetNextBlock(address + length - 1);
  if (report == EraseReport::dots) port::printf("FlashEraseBlock(%08x,%08x);\n", block, end - 1);

  for (int erased = 0; block < end; block = FWBGetNextBlock(block), ++erased) {
    const bool done = erase_block(block);
    if (report == EraseReport::dots) port::printf(".");
    if (!done) return 0;
    if (report == EraseReport::upgrade_screen) {
      KPLCD_Upgrade(UpgradeStage::erasing, 10 + 10 * (erased / 3));
    }
  }
  return 1;
}

/// Whether `good(piece, offset)` holds for every piece of the range.
template <class Test>
bool every_piece(port::Address address, std::size_t length, Test good) {
  const FlashLock lock;
  std::array<std::uint8_t, 256> buffer{};
  for (std::uint32_t offset = 0; offset < length; offset += buffer.size()) {
    const auto piece = std::span(buffer).first(std::min(buffer.size(), length - offset));
    port::read_block(address + offset, piece);
    if (!good(piece, offset)) return false;
  }
  return true;
}

}  // namespace

std::uint32_t FWBGet_flash_type() {
  total_flash = kFlashSize;
  return total_flash;
}

std::uint32_t FWBGetBlockSize(port::Address address) {
  if (!is_flash(address)) return 0;
  const std::uint32_t size =
      uncached(address) < kFlashBase + kLargeBlock ? kSmallBlock : kLargeBlock;
  return (port::read32(kMemoryConfiguration) & kDoubleBlocksBit) != 0 ? 2 * size : size;
}

port::Address FWBGetNextBlock(port::Address address) {
  const std::uint32_t size = FWBGetBlockSize(address);
  return size == 0 ? address : (uncached(address) | (size - 1)) + 1;
}

int FWBErase(port::Address address, std::uint32_t length, bool verbose) {
  return erase_range(address, length, verbose ? EraseReport::dots : EraseReport::none);
}

int FWBErase_upgrade(port::Address address, std::uint32_t length) {
  return erase_range(address, length, EraseReport::upgrade_screen);
}

int FWBOpen(port::Address address) {
  sequence_open = is_flash(address);
  return sequence_open ? 1 : 0;
}

int FWBWriteByte(port::Address address, std::uint8_t byte) {
  if (!sequence_open || !is_flash(address)) return 0;

  const port::Address word_address = uncached(address) & ~1U;
  std::array<std::uint8_t, 2> halves{};
  base::ByteWriter(halves).be16(port::read16(word_address));
  halves[address & 1U] = byte;
  const std::uint16_t word = base::ByteReader(halves).be16();

  send_command(kProgramWord);
  port::write16(word_address, word);
  const FlashStatus status = _FlashOperationComplete(word_address, word, kProgramPolls);
  _FlashErrorOut("Write Byte", status);
  return status == FlashStatus::done ? 1 : 0;
}

int FWBClose() {
  return std::exchange(sequence_open, false) ? 1 : 0;
}

bool flash_program(port::Address address, base::Bytes bytes) {
  const FlashLock lock;
  FWBOpen(address);
  const bool written = std::ranges::all_of(
      bytes, [&address](std::uint8_t byte) { return FWBWriteByte(address++, byte) != 0; });
  FWBClose();
  return written;
}

bool flash_program(port::Address address, std::uint8_t byte) {
  return flash_program(address, {&byte, 1});
}

void flash_read(port::Address address, base::MutableBytes out) {
  const FlashLock lock;
  if (!out.empty()) port::read_block(address, out);
}

bool flash_holds(port::Address address, base::Bytes bytes) {
  return every_piece(address, bytes.size(), [bytes](base::Bytes piece, std::uint32_t offset) {
    return std::ranges::equal(piece, bytes.subspan(offset, piece.size()));
  });
}

bool flash_is_erased(port::Address address, std::uint32_t length) {
  return every_piece(address, length, [](base::Bytes piece, std::uint32_t) {
    return std::ranges::all_of(piece, [](std::uint8_t byte) { return byte == kErasedByte; });
  });
}

int FWBLock() {
  const port::SemId mutex = flash_mutex();
  if (mutex != port::SemId::none) port::semTake(mutex, port::WAIT_FOREVER);
  return 1;
}

int FWBUnLock() {
  const port::SemId mutex = flash_mutex();
  if (mutex != port::SemId::none) port::semGive(mutex);
  return 1;
}

SHELL_VARIABLE(total_flash);
SHELL_ROUTINE(FWBGet_flash_type);
SHELL_ROUTINE(FWBGetBlockSize);
SHELL_ROUTINE(FWBGetNextBlock);
SHELL_ROUTINE(FWBErase);
SHELL_ROUTINE(FWBOpen);
SHELL_ROUTINE_AS(FWBWriteByte, [](port::Address address, std::uint8_t byte) {
  const FlashLock lock;
  return FWBWriteByte(address, byte);
});
SHELL_ROUTINE(FWBClose);

}  // namespace orv
