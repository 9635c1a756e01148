// The MAC addresses that the Ethernet drivers are given.
#pragma once

#include <optional>
#include <string_view>

#include "base/address.h"

namespace orv {

/// From the settings, or the unit's built-in address when they hold none. Tasks only.
base::MacAddress sysEnetAddrGet(int unit);

/// Reads six hexadecimal numbers with any one character between each two.
std::optional<base::MacAddress> sysEnetAddrCvt(std::string_view text);

}  // namespace orv
