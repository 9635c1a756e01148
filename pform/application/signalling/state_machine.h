// What each signalling event does.
#pragma once

#include "pform/application/signalling/events.h"

namespace orv {

/// Acts on one event. Only the task "KPTX" calls it.
void kp_msg_tx_event_handler(const kp_event_msg& event);

}  // namespace orv
