// The login that stands before the shell.
#pragma once

#include <cstdint>

namespace host {

/// What `port::sysBootFlags` answers.
void set_boot_flags(std::uint32_t flags);

/// Asks until the right name and password are given, or returns at once if no login is installed.
/// Returns false when the console's input has ended.
bool log_in();

}  // namespace host
