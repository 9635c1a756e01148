// The RTCP packets that the telephone sends: a sender report every five seconds, and a BYE.
#pragma once

#include <cstdint>

#include "base/address.h"
#include "port/socket.h"

namespace orv {

enum RtcpType : std::uint8_t { RTCP_SR = 200, RTCP_SDES = 202, RTCP_BYE = 203 };

/// Forgets the figures of the stream before, and what its peer reported. The SSRC stays.
void initRTCPReportSR();

/// Sends `orv_rtcp` to the call's peer; without a call it does nothing. It waits for a tick.
void send_RTCP_sr();

void send_RTCP_bye(port::SocketId socket, base::Endpoint remote);

}  // namespace orv
