// The exchange that gives an IP add-on module its settings.
//
// The menu fills `g_IpAomInfoSet`, sets `aom_setup_start` and starts the run-time tasks, which
// begins the first exchange. It posts `KP_IP_AOM_SETUP_REQ` for each later one.
#pragma once

#include "base/address.h"

namespace orv {

class ServerMessage;

/// The two ends of the set-up subnet.
inline constexpr base::Ipv4Address kAomPhoneAddress{10, 0, 0, 2};
inline constexpr base::Ipv4Address kAomModuleAddress{10, 0, 0, 3};

/// Set before the client starts, it makes the client talk to the module until the next reboot.
inline bool aom_setup_start = false;
/// The last exchange has ended, well or not.
inline bool aom_setup_complete = false;

// The actions of events, in the task "KPTX".

void begin_aom_setup();
/// Repeats the last request, or gives up after three.
void retry_aom_setup();
void complete_aom_setup();

// The module's answers, in the receive task.

void kp_fn_large_aom_alive_res(const ServerMessage& answer);
void kp_fn_large_aom_setup_res(const ServerMessage& answer);

}  // namespace orv
