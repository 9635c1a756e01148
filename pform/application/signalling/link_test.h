// The link tests that keep a registration alive, and show when its server has gone.
#pragma once

#include "pform/application/signalling/message.h"

namespace orv {

/// Sends a test, and starts the timer for the next.
void send_link_test();

/// Counts a test as unanswered. One too many drops the registration, though never during a call.
void on_link_test_due();
void on_link_test_answered();

/// The registration would have been dropped, but for a call.
bool registration_is_failing();

/// The server's answer, which also sets the period and the limit. It runs in the receive task.
void kp_fn_large_link_test(const ServerMessage& answer);

}  // namespace orv
