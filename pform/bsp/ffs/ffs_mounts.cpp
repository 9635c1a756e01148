// Mounting, formatting and listing file systems.
#include "pform/bsp/ffs/ffs_mounts.h"

#include <algorithm>
#include <array>

#include "pform/bsp/ffs/file_system.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

// At start the mount table is emptied, the root section is checked, recovered or formatted, and
// then mounted as slot 0. Further slots are fixed windows that shell commands mount and unmount.
// Formatting erases the section, programs one entry for each root directory and writes the image
// header last. The functions that change the table hold the flash lock, and they call each other
// while holding it, so the lock has to allow nesting.
constexpr int kRootSlot = 0;
constexpr port::Address kSlotsBase = 0xBC00'0000;
constexpr std::uint32_t kSlotSize = 0x8000;

constexpr std::uint16_t kRootFlashDate = 0x3ADA;
constexpr std::uint16_t kRootFlashTime = 0x1234;

enum class MountResult { mounted = 0, table_full = 1, unknown_format = 4, slot_in_use = 5 };

// The first ffs_iNumOfFlashMounts elements are in use, without gaps and in no fixed order.
std::array<FfsMount, 9> ffs_sFlashFileSystemsMounts;
std::size_t ffs_iNumOfFlashMounts = 0;

FlashSection root_section() {
  return FMMGetSectionInfo("FFS").value_or(FlashSection{});
}

// The pointer goes into the table, so it may refer to another mount after a removal.
FfsMount* mount_of(int slot) {
  const auto mounts = std::span(ffs_sFlashFileSystemsMounts).first(ffs_iNumOfFlashMounts);
  const auto mount = std::ranges::find(mounts, slot, &FfsMount::slot);
  return mount == mounts.end() ? nullptr : &*mount;
}

/// The byte behind the signature is not 0 in a later format.
bool has_known_format(port::Address base) {
  constexpr std::uint32_t kFormatOffset = 3;
  return ffs_has_signature(base) &&
         static_cast<std::int8_t>(port::read8(base + kFormatOffset)) <= 0;
}

MountResult ffs_AddFileSystem(int slot, FlashSection space) {
  const FlashLock lock;
  if (!has_known_format(space.base)) return MountResult::unknown_format;
  if (mount_of(slot) != nullptr) return MountResult::slot_in_use;
  if (ffs_iNumOfFlashMounts == ffs_sFlashFileSystemsMounts.size()) return MountResult::table_full;
  ffs_sFlashFileSystemsMounts[ffs_iNumOfFlashMounts++] = {slot, space};
  return MountResult::mounted;
}

MountResult ffs_AddNewSlotMount(int slot) {
  // Slots count from 1 here: slot 3 begins 2 * 0x8000 = 0x10000 bytes behind kSlotsBase.
  const port::Address base = kSlotsBase + (static_cast<std::uint32_t>(slot) - 1) * kSlotSize;
  return ffs_AddFileSystem(slot, {base, kSlotSize});
}

// The last mount moves into the freed place, which keeps the table dense but changes its order.
// Flash is not touched. An unknown slot gives 1.
int ffs_RemoveSlotMount(int slot) {
  const FlashLock lock;
  FfsMount* const mount = mount_of(slot);
  if (mount == nullptr) return 1;
  *mount = ffs_sFlashFileSystemsMounts[--ffs_iNumOfFlashMounts];
  return 0;
}

/// A chip that is smaller than its window appears in it more than once.
int flash_megabytes() {
  // The first 16 KiB are compared, in pieces of 256 bytes, with what appears the given number of
  // megabytes further on. One differing piece is enough to say no.
  const auto start_recurs_at = [](std::uint32_t megabyte) {
    constexpr std::uint32_t kCompared = 16 * 1024;
    std::array<std::uint8_t, 256> piece{};
    for (std::uint32_t offset = 0; offset < kCompared; offset += piece.size()) {
      flash_read(kFlashBase + offset, piece);
      if (!flash_holds(kFlashBase + (megabyte << 20U) + offset, piece)) return false;
    }
    return true;
  };
  // No repeat at 2 MB gives 4, a repeat there but not at 1 MB gives 2, and repeats at both give 0.
  // The result is only printed.
  if (!start_recurs_at(2)) return 4;
  return start_recurs_at(1) ? 0 : 2;
}

bool program_empty_image(FlashSection image) {
  port::Address end = image.base + kFfsHeaderSize;
  std::uint16_t id = 0;
  for (const char* const name : RootFlash) {
    ffs_entry directory = ffs_root_directory(name);
    std::array<std::uint8_t, 2> data{};
    // Ids start at 1 because 0 is the root. A directory's data is its own id, while its directory
    // field keeps the default, the root as its parent.
    base::ByteWriter(data).le16(++id);
    directory.put_at(end, data.size());
    if (!ffs_program_entry(directory, data)) return false;
    end = directory.end();
  }
  return ffs_program_header(image);
}

void _ffs_FormatRootFlashDisk() {
  const FlashLock lock;
  const FlashSection section = root_section();
  port::printf("\nFormating Flash Disk...\n");
  // The old mount has to go first, or adding the root again would end in slot_in_use.
  if (ffs_RemoveSlotMount(kRootSlot) == 0) port::printf("Flash Disk Unmounted\n");
  port::printf("Calculated Flash size: %d MB\n", flash_megabytes());

  // An erase result of 0 counts as failure. The root then stays unmounted.
  if (FWBErase(section.base, section.size, true) == 0 || !program_empty_image(section)) {
    port::printf("\nFormatting Flash disk Failed!");
    return;
  }
  ffs_AddFileSystem(kRootSlot, section);
  port::printf("\nFlash Disk Mounted");
}

/// Nothing can make a directory again, so an image whose very first entry is lost is of no use.
bool needs_formatting(FlashSection section) {
  // Without a signature, recovery is tried first, and only its failure leads to a format.
  if (!ffs_has_signature(section.base)) return !ffs_recover(section);
  // An image in an unknown format is not formatted. Mounting then refuses it as well, so its
  // contents stay as they are.
  if (!has_known_format(section.base)) return false;
  ffs_check(section);
  // The walk comes after the check, so it judges the image as the check left it.
  return !FfsWalk(ffs_image_in(section)).next();
}

void ffs_ls(bool all) {
  const FlashLock lock;
  for (const FfsMount& mount : ffs_mounts()) {
    FfsWalk walk(ffs_image_in(mount.space));
    while (const auto entry = walk.next()) {
      // With all set, removed entries are listed too, marked by the b in front.
      if (all || entry->has(kFfsValid)) _ffs_DumpFlashFileSystemEntry(*entry);
    }
  }
  port::printf("\n");
}

void ffs_format() {
  port::printf("Can't do it. You'd have to go to bootloader to format FFS.\n");
}

}  // namespace

ffs_entry ffs_root_directory(std::string_view name) {
  return {.mode = kFfsValid | kFfsDirectory | kFfsAllRights,
          .date = kRootFlashDate,
          .time = kRootFlashTime,
          .attribute = 0,
          .name = std::string(name)};
}

// This is a view of the live table, and adding or removing a mount does not update its length.
// Hold the flash lock while using it.
std::span<const FfsMount> ffs_mounts() {
  return std::span(ffs_sFlashFileSystemsMounts).first(ffs_iNumOfFlashMounts);
}

int ffs_init() {
  const FlashLock lock;
  // Every mount is dropped, not only the root, so running this again from the shell does not meet
  // slot 0 in use; other slots must be mounted anew.
  ffs_iNumOfFlashMounts = 0;
  if (needs_formatting(root_section())) {
    _ffs_FormatRootFlashDisk();
  } else {
    ffs_AddFileSystem(kRootSlot, root_section());
  }
  return 0;
}

SHELL_ROUTINE(ffs_init);
SHELL_ROUTINE(ffs_AddNewSlotMount);
SHELL_ROUTINE(ffs_RemoveSlotMount);
SHELL_ROUTINE(_ffs_FormatRootFlashDisk);
SHELL_ROUTINE(ffs_ls);
SHELL_ROUTINE(ffs_format);

}  // namespace orv
