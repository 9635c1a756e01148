// The RTCP sender report that the telephone sends every five seconds of a call.
#pragma once

#include <cstdint>

namespace orv {

struct RtcpSenderReport {
  std::uint32_t ssrc = 0;  ///< Also sent in the source description and the BYE.
  std::uint32_t ntp_seconds = 0;
  std::uint32_t ntp_fraction = 0;
  std::uint32_t rtp_timestamp = 0;
  std::uint32_t packet_count = 0;
  std::uint32_t octet_count = 0;

  // The report block, about the peer's stream.
  std::uint32_t source_ssrc = 0;
  std::uint8_t fraction_lost = 0;
  std::uint32_t cumulative_lost = 0;  ///< Its low 24 bits are sent.
  std::uint32_t highest_sequence = 0;
  std::uint32_t jitter = 0;
  std::uint32_t lsr = 0;
  std::uint32_t dlsr = 0;
};

/// Channel 0's encapsulation set-up stores the SSRC, and the DSP's statistics answer the rest.
extern RtcpSenderReport orv_rtcp;

/// Sends `orv_rtcp` to the call's peer; without a call it does nothing. It waits for a tick.
void send_RTCP_sr();

}  // namespace orv
