// Attaching the IP stack to the Ethernet interfaces, by their boot lines. Tasks only.
#pragma once

#include <optional>
#include <string_view>

#include "port/boot_line.h"

namespace orv {

/// Loads and starts the drivers of the network type, and attaches their interfaces. A switch that
/// cannot be attached sends the board back to the boot loader.
void usrNetInit2();

/// Fills in the user and password for the boot host, and this board's name there.
void add_boot_host_login(port::BootParams& params);

/// The saved line of an attached interface, such as "esw3". Nothing when it has none.
std::optional<port::BootParams> QxabootStringToSturct(std::string_view interface);
/// Replaces that line, in memory only. Returns 1, or 0 when the interface has none.
int QxabootSturctToString(std::string_view interface, const port::BootParams& params);

}  // namespace orv
