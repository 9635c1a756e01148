// The external watchdog, which resets the board when its line stops changing.
#pragma once

namespace orv {

inline constexpr int kWatchdogGpio = 51;

/// Starts the 100 ms interrupt that toggles the line.
void enable_refresh_watchdog();

/// Toggles the line from a section that keeps interrupts locked for long. Returns the level that
/// its next call will write.
int watchdog_toggle();

}  // namespace orv
