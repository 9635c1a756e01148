// The named sections of the flash.
#include "pform/bsp/flash/section_map.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

/// Where the boot loader leaves its own size.
constexpr port::Address kLoaderSizeWord = 0x9400'0300;

struct Request {
  const char* name;
  std::uint32_t size;
};

// A section ends with the block that holds the byte behind it, so each asks for one byte less
// than it means to get. The last takes whatever is left.
constexpr Request kStandardSections[] = {
    {"IMG1", 0x1A'FFFF}, {"IMG2", 0x1A'FFFF}, {"DSP", 0x4'FFFF}, {"ENV", 1}, {"FFS", kFlashSize},
};

struct Row {
  base::FixedText<11> name;  ///< Empty in a free row.
  FlashSection section;
};

std::array<Row, 25> fmm_data;
port::Address freeSpaceStart = 0;
port::Address freeSpaceEnd = 0;
/// Whether the small blocks are at the top of the flash. This board has them at the bottom.
bool tinyBlockPos = false;

std::uint32_t free_space() {
  return freeSpaceEnd - freeSpaceStart;
}

/// Null when no row or no flash is left.
Row* row_for_new_section() {
  auto* const row = std::ranges::find_if(fmm_data, [](const Row& r) { return r.name.empty(); });
  return row == fmm_data.end() || free_space() == 0 ? nullptr : &*row;
}

void take_from_start(std::uint32_t size) {
  freeSpaceStart = std::min(FWBGetNextBlock(freeSpaceStart + size), freeSpaceEnd);
}

}  // namespace

int FMMInit() {
  freeSpaceStart = kFlashBase;
  freeSpaceEnd = kFlashBase + kFlashSize;
  tinyBlockPos = FWBGetBlockSize(freeSpaceStart) >= FWBGetBlockSize(freeSpaceEnd - 1);
  return 0;
}

int FMMSetSectionInfo(std::string_view name, port::Address base, std::uint32_t size) {
  Row* const row = row_for_new_section();
  if (row == nullptr) return kSectionNoRoom;
  size = std::min(size, free_space());

  if (base == freeSpaceStart) {
    take_from_start(size);
  } else if (base == freeSpaceEnd) {
    base -= size;
    freeSpaceEnd = FWBGetNextBlock(base) - FWBGetBlockSize(base);
  } else {
    return kSectionNotFound;
  }
  *row = {name, {base, size}};
  return 0;
}

int FMMAllocateSection(std::string_view name, std::uint32_t size) {
  Row* const row = row_for_new_section();
  if (row == nullptr) return kSectionNoRoom;

  const port::Address base = freeSpaceStart;
  take_from_start(std::min(size, free_space() - 1));
  *row = {name, {base, freeSpaceStart - base}};
  return 0;
}

int FMMConfigSections() {
  FMMSetSectionInfo("PSBL", kFlashBase, port::read32(kLoaderSizeWord));
  for (const Request& request : kStandardSections) FMMAllocateSection(request.name, request.size);
  return 0;
}

std::optional<FlashSection> FMMGetSectionInfo(std::string_view name) {
  for (const Row& row : fmm_data) {
    if (!row.name.empty() && row.name == name) return row.section;
  }
  return std::nullopt;
}

void FMMDumpAllSections() {
  port::printf("Current Flash Allocation:\n\n");
  for (const Row& row : fmm_data) {
    if (row.name.empty()) continue;
    port::printf("section : %6s, base : 0x%08x, size : %10u bytes\n", row.name.c_str(),
                 row.section.base, row.section.size);
  }
  if (free_space() == 0) {
    port::printf("\nno unallocated space left on flash\n");
    return;
  }
  port::printf("\nunallocated Space Start: 0x%08x\n", freeSpaceStart);
  port::printf("unallocated Space End  : 0x%08x\n", freeSpaceEnd);
}

SHELL_ROUTINE(FMMDumpAllSections);
SHELL_VARIABLE(tinyBlockPos);

}  // namespace orv
