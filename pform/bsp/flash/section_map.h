// The named sections of the flash: PSBL, IMG1, IMG2, DSP, ENV and FFS.
//
// The boot loader lays them out by the same rules. The map is built before the first task runs and
// is only read afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "port/bus.h"

namespace orv {

struct FlashSection {
  port::Address base = 0;
  std::uint32_t size = 0;

  [[nodiscard]] constexpr port::Address end() const { return base + size; }
};

inline constexpr int kSectionNoRoom = -2;
inline constexpr int kSectionNotFound = -9;

/// Makes the whole flash free space again. The rows stay. Returns 0.
int FMMInit();
/// Lays out the standard sections. Returns 0.
int FMMConfigSections();

/// Records a section at either end of the free space. Returns 0 or one of the two codes above.
int FMMSetSectionInfo(std::string_view name, port::Address base, std::uint32_t size);
/// Takes a section from the start of the free space, up to the end of the block that holds the
/// byte behind `size`. Returns 0 or `kSectionNoRoom`.
int FMMAllocateSection(std::string_view name, std::uint32_t size);

/// The first section of that name.
std::optional<FlashSection> FMMGetSectionInfo(std::string_view name);

void FMMDumpAllSections();

}  // namespace orv
