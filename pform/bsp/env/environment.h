// The environment: named text settings in flash, shared with the boot loader.
//
// Every call takes the flash lock, so it may wait for an erase; none is for interrupt level.
#pragma once

#include <optional>
#include <string_view>

#include "base/address.h"
#include "base/text.h"

namespace orv {

/// A copy of a value. A boot line is the longest that the firmware uses; more than that is cut.
/// Keep the copy in a variable: a `string_view` of the result alone would dangle.
using EnvValue = base::FixedText<255>;

inline constexpr int kEnvRefused = -1;
inline constexpr int kEnvNotStored = -2;

/// Builds the flash's section map and finds the environment in it. Returns 1.
int sys_initenv();

/// Nothing when the setting is absent.
std::optional<EnvValue> sys_getenv(std::string_view name);

/// Returns 0, `kEnvRefused` for a name that is read-only or empty, or `kEnvNotStored` when there is
/// no room or the flash failed; the old value then stands. An unchanged value is not written. A
/// power cut leaves the old value or the new, and every other setting, once `env_check_at_start`
/// has run at the next start.
int sys_setenv(std::string_view name, std::string_view value);

/// Returns 0, `kEnvRefused` for a setting that is absent or read-only, or `kEnvNotStored`.
int sys_unsetenv(std::string_view name);

/// Erases the section and writes the live settings back. Returns 0 or `kEnvNotStored`, which it
/// also returns when it cannot first keep a copy of them in the file system.
int sys_defragenv();

/// For the start-up, once the file system is mounted and before any setting is read. Writes back
/// the settings of a compaction that a power cut stopped, from their copy in the file system, and
/// rewrites a section in which a record is damaged. Prints a line for what it finds.
void env_check_at_start();

EnvValue env_text(std::string_view name, std::string_view when_absent = {});
/// The decimal number that the value begins with, or 0 when it begins with none.
int env_number(std::string_view name, int when_absent = 0);
/// Nothing when the setting is absent or no dotted address.
std::optional<base::Ipv4Address> env_address(std::string_view name);
/// False when the setting is absent.
bool env_equals(std::string_view name, std::string_view value);

/// As `sys_setenv`, in decimal and in dotted form.
int env_set_number(std::string_view name, int value);
int env_set_address(std::string_view name, base::Ipv4Address value);

}  // namespace orv
