// Registering with a call server, and moving on to the next when it does not answer.
#pragma once

#include <string_view>

#include "pform/application/signalling/message.h"

namespace orv {

// The actions of events, in the task "KPTX".

/// Starts from the beginning: with a request in HXR form, or at the hot-desk login screen.
void begin_registration();
/// Repeats the request; every third goes to the next server.
void retry_registration();
void complete_registration();
void show_refusal(std::string_view first, std::string_view second);
/// Ends any call, gives the server up and asks the next one, or the primary if that has answered.
void drop_registration();
void request_initial_data();

// The handlers of messages, in the receive task.

/// The answer to a request. The first from a server also shows its dialect, which takes 2 s.
void kp_fn_large_vers_check(const ServerMessage& answer);
void kp_fn_large_initial_ind(const ServerMessage& message);

// For both tasks.

/// Takes the address and the login of the slot `current_server_index`.
void retarget();
/// Makes the next answer decide the dialect again.
void forget_dialect();
/// Stops the tone and the ring that the server ordered, and darkens the lamps.
void silence_telephone();

}  // namespace orv
