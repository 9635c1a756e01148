// Port-based access control: the telephone proves itself to the switch that it is plugged into.
#pragma once

#include <string_view>

namespace orv {

/// Starts the task "tDot1xSupp" on the WAN device, and returns without waiting for its outcome:
/// nothing else in the telephone depends on that. Returns 0, or -1 for a text of more than 255
/// characters, a missing device, or a second call: the EAPOL layer stays on its device until the
/// telephone restarts, also once the supplicant has stopped. Tasks only.
int usrDot1xSuppInit(std::string_view identity, std::string_view password);

}  // namespace orv
