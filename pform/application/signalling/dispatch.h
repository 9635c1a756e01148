// Which handler gets a server's message.
#pragma once

#include "pform/application/signalling/message.h"

namespace orv {

/// Carries out a message from the server in use, and then any order in its header. It runs in the
/// receive task, and some orders hold that task for seconds.
void kp_dispatch(const ServerMessage& message);

}  // namespace orv
