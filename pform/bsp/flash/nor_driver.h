// The driver of the 4 MB NOR flash, and the lock that all flash work is done under.
//
// Erasing and programming are busy waits. Nothing here may be called at interrupt level.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "port/bus.h"

namespace orv {

inline constexpr port::Address kFlashBase = 0xB000'0000;
inline constexpr std::uint32_t kFlashSize = 0x40'0000;
inline constexpr std::uint8_t kErasedByte = 0xFF;

extern std::uint32_t total_flash;

/// Returns the size of the flash, and stores it in `total_flash`.
std::uint32_t FWBGet_flash_type();

/// The size of the block that holds the address; 0 when the address is not flash.
std::uint32_t FWBGetBlockSize(port::Address address);
/// The first address behind the block that holds the address.
port::Address FWBGetNextBlock(port::Address address);

/// Erases every block that holds a byte of the range. Returns 1, or 0 for an empty range, for one
/// that leaves the flash, and at the first block that fails.
int FWBErase(port::Address address, std::uint32_t length, bool verbose);
/// The same, with its progress on the upgrade screen.
int FWBErase_upgrade(port::Address address, std::uint32_t length);

/// A write sequence. Hold the flash lock from its opening to its close. Each returns 1 or 0.
int FWBOpen(port::Address address);
/// Programming only clears bits.
int FWBWriteByte(port::Address address, std::uint8_t byte);
int FWBClose();

/// One whole write sequence, which stops at the first byte that fails.
[[nodiscard]] bool flash_program(port::Address address, base::Bytes bytes);
[[nodiscard]] bool flash_program(port::Address address, std::uint8_t byte);
/// Reads under the lock: a chip that is busy shows its status in place of data.
void flash_read(port::Address address, base::MutableBytes out);
[[nodiscard]] bool flash_holds(port::Address address, base::Bytes bytes);
[[nodiscard]] bool flash_is_erased(port::Address address, std::uint32_t length);

/// The holder may take the lock again. Both return 1.
int FWBLock();
int FWBUnLock();

class [[nodiscard]] FlashLock {
 public:
  FlashLock() { FWBLock(); }
  ~FlashLock() { FWBUnLock(); }
  FlashLock(const FlashLock&) = delete;
  FlashLock& operator=(const FlashLock&) = delete;
};

}  // namespace orv
