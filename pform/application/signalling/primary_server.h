// The fall-back to the primary server, which is watched for as long as another is in use.
#pragma once

#include "pform/application/signalling/message.h"

namespace orv {

// The actions of events, in the task "KPTX".

/// After a registration: begins the watch, or ends it when the registration is with the primary.
void watch_primary_server();
void check_primary_server();
/// The primary has answered. Goes back to it now, or when the call has ended.
void return_to_primary_server();

// In the receive task.

/// This is the only message that is heeded from anyone but the server in use, and only the fact
/// that it came.
bool is_primary_server_answer(const ServerMessage& message);
void note_primary_server_answer();
/// An HXR server in use says that the primary is back.
void kp_fn_normal_tbv_alive(const ServerMessage& message);

}  // namespace orv
