// Writes the telephone's RTCP packets (RFC 3550).
#include "pform/application/dsp/rtp/rtcp_report.h"

#include <string_view>

#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/application/dsp/rtp/media_slot.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr std::size_t kReportSize = 52;
constexpr std::size_t kDescriptionSize = 20;
constexpr std::size_t kByeSize = 8;

constexpr std::uint8_t kVersion2OneItem = 0x81;
constexpr std::uint8_t kCnameItem = 1;
constexpr std::string_view kCname = "ORV77xx";

base::ByteWriter& begin_packet(base::ByteWriter& out, RtcpType type, std::size_t size) {
  return out.u8(kVersion2OneItem).u8(type).be16(size / 4 - 1).be32(orv_rtcp.ssrc);
}

void write_sender_report(base::ByteWriter& out, const rtcp_sender_report& report) {
  begin_packet(out, RTCP_SR, kReportSize)
      .be32(report.ntp_seconds)
      .be32(report.ntp_fraction)
      .be32(report.rtp_timestamp)
      .be32(report.packet_count)
      .be32(report.octet_count);
  out.be32(report.peer_ssrc)
      .be32(std::uint32_t{report.fraction_lost} << 24U | (report.cumulative_lost & 0xFFFFFFU))
      .be32(report.highest_sequence)
      .be32(report.jitter)
      .be32(report.lsr)
      .be32(report.dlsr);
}

void write_description(base::ByteWriter& out) {
  begin_packet(out, RTCP_SDES, kDescriptionSize).u8(kCnameItem).u8(kCname.size()).text(kCname);
  out.fill(3);  // The end of the items, and padding.
}

}  // namespace

void initRTCPReportSR() {
  orv_rtcp = {.ssrc = orv_rtcp.ssrc};
  // The count belongs to the voice-quality report, which may span several streams.
  const std::uint32_t results = get_rtcp_count();
  init_variables_for_qos_monitor();
  set_rtcp_count(results);
}

void send_RTCP_sr() {
  const MediaSlot& slot = last_media_slot();
  if (!slot.running) return;
  std::array<std::uint8_t, kReportSize + kDescriptionSize> compound{};
  base::ByteWriter out(compound);
  write_sender_report(out, orv_rtcp);
  write_description(out);
  if (port::sendto(slot.rtcp_sock, compound, slot.control.remote_rtcp()) == port::ERROR) {
    port::printf("Error in sending rtcp(sr)\n");
  }
  port::taskDelay(1);
}

void send_RTCP_bye(port::SocketId socket, base::Endpoint remote) {
  std::array<std::uint8_t, kByeSize> orv_rtcp_bye{};
  base::ByteWriter out(orv_rtcp_bye);
  begin_packet(out, RTCP_BYE, kByeSize);
  if (port::sendto(socket, orv_rtcp_bye, remote) == port::ERROR) {
    port::printf("Error in sending rtcp(bye)\n");
  }
}

}  // namespace orv
