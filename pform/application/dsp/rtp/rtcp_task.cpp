// A slot's RTCP task: it owns the report timer, reads the peer's reports, and says goodbye.
#include <algorithm>

#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/application/dsp/rtp/media_slot.h"
#include "pform/application/dsp/rtp/qos_monitor.h"
#include "pform/application/dsp/rtp/rtcp_report.h"
#include "pform/application/signalling/kp_mcb.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr int kReportMilliseconds = 5000;
constexpr std::uint8_t kBlockCountMask = 0x1F;
constexpr std::uint16_t kQosResultKind = 5;

/// What the peer says about the telephone's stream.
struct ReportBlock {
  std::uint8_t fraction_lost;
  std::uint32_t jitter;
  std::uint32_t lsr;
  std::uint32_t dlsr;
};

// Sending

/// The DSP's answer fills the sender report and sends it.
void generateRTCPpacket(std::uintptr_t /*unused*/) {
  dsp_stats_req(0, DSP_STATS_RXTX, 0, 0);
}

port::TimerId open_generateRTCPpacket_timer(int milliseconds) {
  const port::TimerId timer = port::timer_create(generateRTCPpacket);
  if (timer == port::TimerId::none) {
    port::printf("timer: Error in creating the timer\n");
    return timer;
  }
  const port::Ticks period = port::ms_to_ticks(milliseconds);
  if (port::timer_settime(timer, period, period) == port::OK) return timer;
  port::printf("timer: Error in setting the timer\n");
  port::timer_delete(timer);
  return port::TimerId::none;
}

void close_generateRTCPpacket_timer(port::TimerId timer) {
  if (port::timer_delete(timer) != port::OK) {
    port::printf("timedemo: Error in deleting the timer\n");
  }
}

// Receiving

/// LSR and DLSR count 65536ths of a second.
std::int64_t to_milliseconds(std::uint32_t time) {
  return std::int64_t{time} * 1000 / 65536;
}

std::uint32_t round_trip(const ReportBlock& block, std::uint32_t now_ticks) {
  if (block.dlsr == 0) return 0;
  // The LSR holds only the low 16 bits of the seconds.
  const std::int64_t now = std::int64_t{now_ticks} * 1000 / port::sysClkRateGet() % (65536 * 1000);
  return std::max<std::int64_t>(now - to_milliseconds(block.dlsr) - to_milliseconds(block.lsr), 0);
}

void add_quality_result(const ReportBlock& block) {
  const std::uint32_t loss_percent = block.fraction_lost * 100U / 256U;
  const std::uint32_t delay = round_trip(block, port::tickGet());
  float mos = getMos(block.jitter, delay, loss_percent);
  if (mos < 0 || mos > 5) mos = 0;

  const std::uint32_t index = get_rtcp_count();
  qos_set_resultlist(index, kQosResultKind, block.jitter, loss_percent, delay,
                     base::FixedText<4>::format("%1.2f", static_cast<double>(mos)));
  const bool full = index + 1 >= qos_get_monitorcount();
  set_rtcp_count(full ? 0 : index + 1);
  if (full) qos_send_result_to_monitoring_server();
}

ReportBlock read_block(base::ByteReader& in) {
  return {.fraction_lost = in.skip(4).u8(),
          .jitter = in.skip(7).be32(),
          .lsr = in.be32(),
          .dlsr = in.be32()};
}

/// `in` stands behind the packet's header. A peer that only sends has no block in its report.
void take_sender_report(base::ByteReader& in, bool has_block) {
  const std::uint32_t ntp_seconds = in.skip(4).be32();
  const std::uint32_t ntp_fraction = in.be32();
  in.skip(12);
  const ReportBlock block = has_block ? read_block(in) : ReportBlock{};
  if (!in.ok()) return;

  set_last_recv_sr_ntp_sec(ntp_seconds);
  set_last_recv_sr_ntp_frac(ntp_fraction);
  set_last_recv_sr_ticks(port::tickGet());
  if (!has_block) return;
  set_last_recv_lsr_time(block.lsr);
  set_last_recv_fraction(block.fraction_lost);
  set_last_recv_jitter(block.jitter);
  add_quality_result(block);
}

void rtcp_manager_rx_polling(const MediaSlot& slot) {
  if (!kp_mcb.wan_link || !slot.receives()) return;
  if (port::select(slot.rtcp_sock, port::NO_WAIT) != 1) return;

  std::array<std::uint8_t, 1024> buffer;
  base::Endpoint sender;
  const int length = port::recvfrom(slot.rtcp_sock, buffer, &sender);
  if (length <= 0 || sender.address != slot.control.remote_rtp.address) return;

  // Only the first packet of a compound is looked at.
  base::ByteReader in(base::Bytes{buffer}.first(length));
  const bool has_block = (in.u8() & kBlockCountMask) != 0;
  const std::uint8_t type = in.u8();
  if (!in.skip(2).ok()) return;
  if (type == RTCP_SR) take_sender_report(in, has_block);
  if (type == RTCP_BYE) qos_send_result_to_monitoring_server();
}

}  // namespace

void rtcp_rx_task(std::uintptr_t slot_index) {
  const MediaSlot& slot = manager_info[slot_index];
  const port::TimerId timer = open_generateRTCPpacket_timer(kReportMilliseconds);
  while (slot.is_live()) {
    rtcp_manager_rx_polling(slot);
    port::taskDelay(kReceivePollTicks);
  }
  close_generateRTCPpacket_timer(timer);
  send_RTCP_bye(slot.rtcp_sock, slot.control.remote_rtcp());
  // It asks for no figures: their answer could go out as a report to the next call's peer.
  dsp_stats_req(0, 0, 0, 1);
}

}  // namespace orv
