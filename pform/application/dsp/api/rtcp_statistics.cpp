// The figures of the RTCP sender report, and what is remembered of the peer's reports.
#include "pform/application/dsp/api/rtcp_statistics.h"

#include "port/clock.h"
#include "port/console.h"

namespace orv {
namespace {

struct Bookkeeping {
  std::uint32_t last_recv_sr_ticks = 0;
  std::uint32_t last_recv_sr_ntp_sec = 0;
  std::uint32_t last_recv_sr_ntp_frac = 0;
  std::uint32_t last_recv_lsr_time = 0;
  std::uint32_t last_recv_dlsr_time = 0;
  std::uint32_t last_recv_fraction = 0;
  std::uint32_t last_recv_jitter = 0;
  std::uint32_t rtcp_count = 0;
  // The DSP's counts at the previous report.
  std::uint32_t before_n_pkts_lost = 0;
  std::uint32_t before_n_pkts_from_net = 0;
};

Bookkeeping kept;

/// The share of packets lost since the previous report, in 256ths.
std::uint8_t take_fraction_lost(const rtp_stream_counts& counts) {
  const auto lost = static_cast<std::int32_t>(counts.rx_lost - kept.before_n_pkts_lost);
  // The DSP's counts start again with each call.
  const std::uint64_t received = counts.rx_packets >= kept.before_n_pkts_from_net
                                     ? counts.rx_packets - kept.before_n_pkts_from_net
                                     : counts.rx_packets;
  kept.before_n_pkts_lost = counts.rx_lost;
  kept.before_n_pkts_from_net = counts.rx_packets;
  if (lost < 0) port::printf("XXXXXXXXXX diff_pkts_lost = %d XXXXXXXXXXXXX\n", lost);
  if (lost <= 0 || received == 0) return 0;
  const std::uint64_t missing = lost;
  return static_cast<std::uint8_t>(missing * 256 / (missing + received));
}

}  // namespace

rtcp_sender_report orv_rtcp;

void rtcp_fill_sender_report(const rtp_stream_counts& counts) {
  constexpr std::uint32_t kFractionPerMs = 4294967;
  constexpr std::uint64_t kDelayUnitsPerSecond = 65536;
  const std::uint32_t ticks = port::tickGet();
  const std::uint32_t rate = port::sysClkRateGet();
  const std::uint32_t since_report =
      kept.last_recv_sr_ticks != 0 ? ticks - kept.last_recv_sr_ticks : 0;
  orv_rtcp = {
      .ssrc = orv_rtcp.ssrc,
      .ntp_seconds = ticks / rate,
      .ntp_fraction = ticks % rate * 1000 / rate * kFractionPerMs,
      .rtp_timestamp = counts.tx_timestamp,
      .packet_count = counts.tx_packets,
      .octet_count = counts.tx_octets,
      .peer_ssrc = counts.rx_ssrc,
      .fraction_lost = take_fraction_lost(counts),
      .cumulative_lost = counts.rx_lost & 0xFFFFFFU,
      .highest_sequence = counts.rx_sequence,
      .jitter = counts.rx_jitter,
      .lsr = kept.last_recv_sr_ntp_sec != 0
                 ? kept.last_recv_sr_ntp_sec << 16U | kept.last_recv_sr_ntp_frac >> 16U
                 : 0,
      .dlsr = static_cast<std::uint32_t>(since_report * kDelayUnitsPerSecond / rate),
  };
}

void init_variables_for_qos_monitor() {
  kept = {};
}

void set_last_recv_sr_ticks(std::uint32_t ticks) {
  kept.last_recv_sr_ticks = ticks;
}
void set_last_recv_sr_ntp_sec(std::uint32_t seconds) {
  kept.last_recv_sr_ntp_sec = seconds;
}
void set_last_recv_sr_ntp_frac(std::uint32_t fraction) {
  kept.last_recv_sr_ntp_frac = fraction;
}
void set_last_recv_lsr_time(std::uint32_t lsr) {
  kept.last_recv_lsr_time = lsr;
}
void set_last_recv_dlsr_time(std::uint32_t dlsr) {
  kept.last_recv_dlsr_time = dlsr;
}
void set_last_recv_fraction(std::uint32_t fraction_lost) {
  kept.last_recv_fraction = fraction_lost;
}
void set_last_recv_jitter(std::uint32_t jitter) {
  kept.last_recv_jitter = jitter;
}
void set_rtcp_count(std::uint32_t count) {
  kept.rtcp_count = count;
}

std::uint32_t get_last_recv_sr_ticks() {
  return kept.last_recv_sr_ticks;
}
std::uint32_t get_last_recv_sr_ntp_sec() {
  return kept.last_recv_sr_ntp_sec;
}
std::uint32_t get_last_recv_sr_ntp_frac() {
  return kept.last_recv_sr_ntp_frac;
}
std::uint32_t get_last_recv_lsr_time() {
  return kept.last_recv_lsr_time;
}
std::uint32_t get_last_recv_dlsr_time() {
  return kept.last_recv_dlsr_time;
}
std::uint32_t get_last_recv_fraction() {
  return kept.last_recv_fraction;
}
std::uint32_t get_last_recv_jitter() {
  return kept.last_recv_jitter;
}
std::uint32_t get_rtcp_count() {
  return kept.rtcp_count;
}

}  // namespace orv
