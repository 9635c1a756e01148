// The start of the signalling client.
#pragma once

#include <cstdint>

namespace orv {

/// Starts the client's two tasks, once, when the network is up. It then waits up to 10 s before it
/// lets them register, so that the telephones of a site do not all ask at once. Returns 1.
int kp_Task_create(std::uint32_t spy_level);

}  // namespace orv
