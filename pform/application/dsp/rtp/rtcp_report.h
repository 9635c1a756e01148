// The RTCP packets that the telephone sends: a sender report every five seconds, and a BYE.
#pragma once

#include "base/address.h"
#include "port/socket.h"

namespace orv {

/// Clears the figures of `orv_rtcp`; its SSRC stays.
void initRTCPReportSR();

/// Sends `orv_rtcp` to the call's peer; without a call it does nothing. It waits for a tick.
void send_RTCP_sr();

void send_RTCP_bye(port::SocketId socket, base::Endpoint remote);

}  // namespace orv
