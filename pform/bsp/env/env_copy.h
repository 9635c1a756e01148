// A copy of the live settings in the file system. It stands in for the section while a compaction
// erases the section and writes it afresh, so that a power cut there costs no setting.
//
// Only the environment store calls this, holding the flash lock.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "pform/bsp/env/env_log.h"

namespace orv {

/// The file: each name and value with its NUL, in the section's order, and then the CRC-32 of all
/// that, big-endian.
inline constexpr const char* kEnvCopyPath = "/etc/envcopy";

/// Replaces any earlier copy. Compacts the file system first when the copy would not fit. Returns
/// false, and prints why, when the copy could not be stored.
[[nodiscard]] bool env_copy_save(std::span<const EnvSetting> settings);

struct EnvCopy {
  /// Nothing when there is no copy, or it is damaged.
  std::optional<std::vector<EnvSetting>> settings;
  bool damaged = false;
};

EnvCopy env_copy_load();

/// Returns false when the flash failed.
bool env_copy_remove();

}  // namespace orv
