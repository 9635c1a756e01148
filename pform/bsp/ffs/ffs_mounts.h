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

struct FfsMount {
  int slot = 0;
  FlashSection space;
};

std::span<const FfsMount> ffs_mounts();

/// Where a path leads.
struct FfsPlace {
  FlashSection image;
  std::uint16_t directory = kFfsRootDirectory;
  std::string name;
  /// Nothing when the directory holds no such name.
  std::optional<ffs_entry> entry;
};

/// Nothing when the path is malformed or too long, or a directory on its way is missing.
std::optional<FfsPlace> ffs_resolve(std::string_view path);

}  // namespace orv
