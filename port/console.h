// The serial console, and the deferred log that prints on it.
#pragma once

#include <cstdarg>
#include <optional>
#include <span>
#include <string_view>

namespace port {

/// Output never waits, and one call's text is never mixed with another's.
void console_write(std::string_view text);
[[gnu::format(printf, 1, 2)]] int printf(const char* format, ...);
[[gnu::format(printf, 1, 0)]] int vprintf(const char* format, std::va_list arguments);

/// Has the serial driver pass each character that it sends to `hook`, which must neither wait nor
/// print. Null removes it.
void console_transmit_hook(void (*hook)(char sent));

/// Prints the text with the reason for the calling task's last failure.
void perror(const char* text);

enum class Echo { on, off };

/// Waits for a line, which is stored in `buffer`, cut to fit and without its line end. Returns
/// nothing when the input has ended. Tasks only.
std::optional<std::string_view> console_read_line(std::span<char> buffer, Echo echo = Echo::on);

/// Starts "tLogTask", with room for that many waiting lines.
int logInit(int max_messages);

/// Formats a line now and leaves the printing to "tLogTask". Interrupts may call it.
[[gnu::format(printf, 1, 2)]] void logMsg(const char* format, ...);

}  // namespace port
