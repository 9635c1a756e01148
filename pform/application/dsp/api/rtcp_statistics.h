// The figures of the RTCP sender report, and what is remembered of the peer's reports.
//
// Every value is a single word that is read and written without a lock.
#pragma once

#include <cstdint>

namespace orv {

/// The fields of the report that vary.
struct rtcp_sender_report {
  std::uint32_t ssrc = 0;
  std::uint32_t ntp_seconds = 0;
  std::uint32_t ntp_fraction = 0;
  std::uint32_t rtp_timestamp = 0;
  std::uint32_t packet_count = 0;
  std::uint32_t octet_count = 0;
  // The one report block
  std::uint32_t peer_ssrc = 0;
  std::uint8_t fraction_lost = 0;
  std::uint32_t cumulative_lost = 0;  ///< 24 bits.
  std::uint32_t highest_sequence = 0;
  std::uint32_t jitter = 0;
  std::uint32_t lsr = 0;
  std::uint32_t dlsr = 0;
};

/// `dsp_encap_control` sets the SSRC. The answer to `DSP_STATS_RXTX` sets all the rest, and then
/// calls `send_RTCP_sr`.
extern rtcp_sender_report orv_rtcp;

void set_last_recv_sr_ticks(std::uint32_t ticks);
void set_last_recv_sr_ntp_sec(std::uint32_t seconds);
void set_last_recv_sr_ntp_frac(std::uint32_t fraction);
void set_last_recv_lsr_time(std::uint32_t lsr);
void set_last_recv_dlsr_time(std::uint32_t dlsr);
void set_last_recv_fraction(std::uint32_t fraction_lost);
void set_last_recv_jitter(std::uint32_t jitter);
void set_rtcp_count(std::uint32_t count);

std::uint32_t get_last_recv_sr_ticks();
std::uint32_t get_last_recv_sr_ntp_sec();
std::uint32_t get_last_recv_sr_ntp_frac();
std::uint32_t get_last_recv_lsr_time();
std::uint32_t get_last_recv_dlsr_time();
std::uint32_t get_last_recv_fraction();
std::uint32_t get_last_recv_jitter();
std::uint32_t get_rtcp_count();

/// Clears all of the above, and the counts that the fraction lost is measured from.
void init_variables_for_qos_monitor();

/// The DSP's running counts that go into a report.
struct rtp_stream_counts {
  std::uint32_t tx_packets;
  std::uint32_t tx_octets;
  std::uint32_t tx_timestamp;
  std::uint32_t rx_packets;
  std::uint32_t rx_lost;
  std::uint32_t rx_ssrc;
  std::uint16_t rx_sequence;
  std::uint32_t rx_jitter;
};

/// Brings `orv_rtcp` up to date as of now.
void rtcp_fill_sender_report(const rtp_stream_counts& counts);

}  // namespace orv
