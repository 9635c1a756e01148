// The boot loader: what a new telephone's flash holds, and what happens before the firmware starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace host {

/// The whole flash as it leaves the factory. `image_name` is `port::kImage.name`. The MAC address
/// comes from `port::random_bytes`, so seed that first.
std::vector<std::uint8_t> factory_flash(std::string_view image_name);

/// The boot loader's part of every start. It leaves its size in RAM for the firmware's section map,
/// and gives an environment that lost its version text the factory's settings that it lacks.
/// Returns what it prints on the console. It never executes what a bank holds.
std::string run_boot_loader(base::MutableBytes flash, std::string_view image_name);

}  // namespace host
