// The 10 ms interrupt that scans the keypad and the hook switch.
#pragma once

#include <cstdint>

#include "port/bus.h"

namespace orv {

inline constexpr port::Address kKeypadController = 0xA8612200;

/// Starts the scans, whose findings go to the key and hook reports. Call it once. Returns 0.
int kpad_drv_init(port::Address controller, std::uint32_t bus_clock);

}  // namespace orv
