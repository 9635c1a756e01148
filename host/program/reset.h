// Resets and power cycles. Each executes the program anew, so that every global of the firmware
// starts afresh; what the hardware would remember is handed over by name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/program/events.h"

namespace host {

/// Resets the board at this instant. Tasks, interrupts and alarms may all call it.
[[noreturn]] void reset_board(ResetCause cause);

/// Hands something to the next start, and to that one only. Call these in `Device::before_reset`.
void keep_number(std::string_view name, std::int64_t number);
void keep_text(std::string_view name, std::string_view text);
/// The descriptor stays open, with its locks and its offset. Open all others with O_CLOEXEC.
void keep_descriptor(std::string_view name, int descriptor);

/// What the start before this one kept. Nothing at the first start.
std::optional<std::int64_t> kept_number(std::string_view name);
std::optional<std::string> kept_text(std::string_view name);
std::optional<int> kept_descriptor(std::string_view name);

/// For the program: `prepare` runs at each reset, before `argv` is executed again.
void arrange_resets(char* const* argv, std::function<void(ResetCause)> prepare);

}  // namespace host
