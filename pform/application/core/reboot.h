// The two ways to reboot the telephone.
#pragma once

#include <string_view>

namespace orv {

/// Locks interrupts, parks the external watchdog's line and resets the chip. The reason is only
/// for whoever reads the call.
[[noreturn]] void reset_reason(std::string_view reason);

/// Resets the chip at once.
[[noreturn]] void app_hw_reset();

}  // namespace orv
