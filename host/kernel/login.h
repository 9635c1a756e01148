// The login that stands before the shell.
#pragma once

namespace host {

/// Asks until the right name and password are given, or returns at once if no login is installed.
/// Returns false when the console's input has ended.
bool log_in();

}  // namespace host
