// What the lab and its telephones take of the machine.
#pragma once

#include <chrono>
#include <cstddef>

#include "lab/lab.h"

namespace lab::bench {

using Seconds = std::chrono::duration<double>;

/// In user and system mode together, since the process started.
Seconds processor_time(const Telephone& phone);
/// The same for this process and all the lab's telephones.
Seconds processor_time(const Lab& lab);

/// The resident bytes that the telephone shares with no other process, its flash file aside.
std::size_t private_memory(const Telephone& phone);

}  // namespace lab::bench
