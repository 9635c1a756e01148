// The mounted file systems, and the paths that lead into them.
//
// Only the file system calls this, holding the flash lock.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pform/bsp/ffs/ffs_image.h"

namespace orv {

/// A format makes these directories, and numbers them from 1.
inline constexpr const char* RootFlash[] = {"etc", "bin", "ttyS"};
/// One of them, without its data.
ffs_entry ffs_root_directory(std::string_view name);

struct FfsMount {
  int slot = 0;
  FlashSection space;
};

std::span<const FfsMount> ffs_mounts();

/// Repairs what a start finds damaged in a file system, and removes the older of two copies of a
/// file that a power cut left. It prints a line for each.
void ffs_check(FlashSection space);
/// Builds a file system again in a section without header, from the entries that are found in
/// it. Returns false when there are none, and the section is to be formatted.
bool ffs_recover(FlashSection section);
/// Compacts one file system, and repairs it on the way.
void ProcessFileFlashSpace(FlashSection space);

/// Where a path leads.
struct FfsPlace {
  FlashSection space;
  FlashSection image;
  std::uint16_t directory = kFfsRootDirectory;
  std::string name;
  /// Nothing when the directory holds no such name.
  std::optional<ffs_entry> entry;
};

/// Nothing when the path is malformed or too long, or a directory on its way is missing.
std::optional<FfsPlace> ffs_resolve(std::string_view path);

}  // namespace orv
