// Sets up address translation between the PC port and the LAN, or the PPPoE link.
#pragma once

#include "pform/application/core/main_mcb.h"

namespace orv {

/// Once, in the NAT network type, when the network is up. Port maps that are not valid are passed
/// over. Returns 0, or -1 when translation did not start.
int natModuleInit(NetworkMode mode);

}  // namespace orv
