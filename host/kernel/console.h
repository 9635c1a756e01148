// The far end of the serial console. What the telephone prints is an event (see events.h).
#pragma once

#include <string_view>

namespace host {

/// Characters arrive. They are echoed when a task comes to read them, so typing ahead of a
/// password prompt does not show the password.
void console_type(std::string_view text);

/// Nothing more will ever arrive.
void console_end_input();
/// The input has ended, and all of it has been read.
bool console_is_exhausted();

/// Ends the line that is being printed, if one has begun.
void console_fresh_line();

/// Forgets the lines that the arrow keys would bring back.
void console_forget_history();

}  // namespace host
