// The section ENV as a log of records: walking it, appending to it and writing it afresh.
//
// Only the environment store calls this, holding the flash lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pform/bsp/flash/section_map.h"

namespace orv {

/// The version text, and every record, fill whole units.
inline constexpr std::uint32_t kEnvUnit = 16;
inline constexpr std::uint32_t kEnvLargestRecord = 255 * kEnvUnit;

/// The head of a record that lies wholly inside the section.
struct env_block {
  port::Address address = 0;
  std::uint32_t size = 0;
  std::uint8_t id = 0;
  std::uint8_t flags = 0;
};

struct EnvSetting {
  std::string name;
  std::string value;
  env_block block;
};

/// Records whose head or length cannot be true. The walk finds the records behind one by their
/// heads.
struct EnvDamage {
  std::uint32_t records = 0;
  /// The first one.
  port::Address address = 0;
  /// Those whose name and value were still there whole, and were read.
  std::uint32_t read_whole = 0;
};

struct EnvLog {
  /// In the section's order.
  std::vector<EnvSetting> settings;
  /// Live records behind an earlier one of their name, which a set did not get to finish.
  std::vector<env_block> shadowed;
  EnvDamage damage;
  /// Where the next record goes.
  port::Address end = 0;
};

/// Empty before the section map is built.
FlashSection GetEnvBaseAndSize();

/// The id that stands for a name in flash, or 0.
std::uint8_t IsPreDefinedVar(std::string_view name);
/// Null for a number that is no id.
const char* GetPreDefinedVarName(int id);
/// Every pre-defined name, in the order of the boot loader's table.
std::vector<const char*> env_predefined_names();

/// Copies the value of the first live record of that name into `buffer`, cut to fit. Takes no heap.
std::optional<std::string_view> env_find_value(std::string_view name, std::span<char> buffer);

/// Records that are malformed count as garbage.
EnvLog env_read_log();

std::size_t env_record_size(std::string_view name, std::string_view value);

// Each of these returns false when the flash failed.

/// Programs a record into erased flash. A power cut leaves all of it, or torn bytes behind the end.
[[nodiscard]] bool env_append(port::Address end, std::string_view name, std::string_view value);
[[nodiscard]] bool EnvMakeGarbage(const env_block& block);

/// Makes the flash behind the log's end fit to append to, and moves `log.end` past torn bytes. Also
/// returns false when only an erase would help.
[[nodiscard]] bool env_seal_torn_record(EnvLog& log);

/// Erases the section and writes the settings, which must fit, and the version text.
[[nodiscard]] bool env_rewrite(std::span<const EnvSetting> settings);

bool env_is_formatted();

}  // namespace orv
