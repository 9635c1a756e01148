// The media manager, which carries a call's RTP between the DSP and the network.
#pragma once

#include <cstdint>

#include "base/address.h"
#include "port/socket.h"

namespace orv {

enum class RtpCommand : std::uint32_t { start = 0x20, stop = 0x21, change = 0x22 };

enum RtpDirection : std::uint32_t { RTP_RECEIVE = 0x01, RTP_SEND = 0x10, RTP_SEND_RECEIVE = 0x11 };

enum RtpMode : std::uint32_t {
  RTP_START_NORMAL = 0,
  RTP_START_ADDITIONAL = 1,  ///< A second stream of the channel.
  RTP_STOP_REMOTE = 0,       ///< The stream to that remote end; any stream for address 0.
  RTP_STOP_ADDITIONAL = 1,
  RTP_STOP_KEEP_ADDITIONAL = 2,  ///< The additional stream becomes the first; others stop.
  RTP_STOP_ALL = 3,
};

/// Starts the SRTP library and the transmit task. Called once, by the start-up.
void initRTPTask();

/// One task at a time. Stopping a stream waits until its tasks have ended, as a rule for 4 ms. A
/// stream that starts while the SRTP sessions are open never sends or takes a packet without them.
/// Returns 1, or 0 when a start finds that remote end already served.
int rtp_manager_control(RtpCommand command, int channel, base::Endpoint local,
                        base::Endpoint remote, std::uint32_t packet_time, std::uint32_t direction,
                        RtpMode mode);

/// The flag that every media loop follows.
void set_rtp_status(bool running);
bool get_rtp_status();

/// The RTP socket, or `none` before the first call.
port::SocketId get_rtp_fd();

/// Drops the datagrams that have been waiting in the media sockets.
void rtp_discard_received();

/// The first call fixes the moment that the shell's `uptime` counts from.
void uptime_start();

}  // namespace orv
