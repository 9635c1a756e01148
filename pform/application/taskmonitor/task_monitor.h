// The task monitor, which reboots the telephone when an essential task stays suspended.
#pragma once

#include <cstdint>

namespace orv {

/// Starts the task "TM". Returns 1, or 0 when it cannot be created.
int taskMonitor_init(std::uint32_t spy_level);

}  // namespace orv
