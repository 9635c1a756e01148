// The start of the signalling client.
#pragma once

#include <cstdint>

namespace orv {

/// Starts the client's two tasks, once, when the network is up, and backs off before it lets them
/// register. Returns 1.
int kp_Task_create(std::uint32_t spy_level);

/// Waits from 1 to 10 s, always the same for one MAC address, so that the telephones of a site do
/// not all register at once.
void kp_back_off();

}  // namespace orv
