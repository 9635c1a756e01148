// What the main task does about a change in the network.
#pragma once

#include "pform/application/core/app_message.h"

namespace orv {

/// For the main task only. After a change of address it does not return.
void handle_network_notice(const appmain_msg& notice);

}  // namespace orv
