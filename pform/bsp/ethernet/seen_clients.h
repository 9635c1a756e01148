// The stations on the PC side that have asked for DHCP. Any task may call these.
#pragma once

#include "base/address.h"

namespace orv {

/// Returns false when the address is listed already. The 257th address replaces the oldest.
bool mac_list_addone(base::MacAddress address);
bool mac_list_is_exist(base::MacAddress address);

}  // namespace orv
