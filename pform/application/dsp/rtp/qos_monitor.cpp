// The voice-quality report: its results, its datagram and the mean opinion score.
#include "pform/application/dsp/rtp/qos_monitor.h"

#include <algorithm>
#include <array>

#include "base/bytes.h"
#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/vxworks/mxp/src/calendar.h"
#include "port/clock.h"
#include "port/console.h"
#include "port/random.h"
#include "port/shell.h"
#include "port/socket.h"

namespace orv {
namespace {

constexpr std::size_t kHeaderSize = 108;
constexpr std::size_t kResultSize = 18;
constexpr std::uint16_t kMostResults = 50;

constexpr std::uint16_t kMagic = 0x7E80;
constexpr std::array<std::uint8_t, 6> kMessageKind{0x8B, 0xA0, 0x60, 0x00, 0x01, 0x00};

struct QosResult {
  std::uint16_t kind = 0;
  std::uint32_t round_trip = 0;
  std::uint32_t loss_percent = 0;
  std::uint32_t jitter = 0;
  base::FixedText<4> mos;
};

struct QosReport {
  std::uint16_t header_port = 0;
  std::uint16_t server_slot = 0;
  base::Ipv4Address phone_ip;
  std::uint32_t phone_port = 0;
  base::FixedText<16> phone_id;
  base::Ipv4Address peer_ip;
  base::FixedText<16> peer_number;
  std::uint16_t count = 0;
  CalendarTime begin;
  bool closing = false;
  base::FixedText<32> call_id;
  std::array<QosResult, kMostResults> results{};
};

QosReport g_qos_monitor;
bool g_bQosMonitoring = false;
base::Endpoint g_qos_server;

void qos_init_msg(std::uint16_t count, base::Ipv4Address peer) {
  g_qos_monitor = {.header_port = get_v_port(),
                   .server_slot = static_cast<std::uint16_t>(current_server_index == 1 ? 1 : 2),
                   .phone_ip = kp_mcb.phone_ip,
                   .phone_port = get_v_port(),
                   .phone_id = kp_mcb.kp_phone_id.view(),
                   .peer_ip = peer,
                   .peer_number = kp_mcb.peer_number};
  qos_set_monitorcount(count);
}

/// The first eight characters, filled up with zeros.
base::FixedText<8> eight_of(std::string_view number) {
  base::FixedText<8> text(number);
  text.append("00000000");
  return text;
}

CalendarTime time_get2() {
  return to_calendar(port::clock_gettime().seconds);
}

void qos_set_callbegintime() {
  QosReport& report = g_qos_monitor;
  const CalendarTime& time = report.begin = time_get2();
  port::srand(port::tickGet());
  report.call_id = base::FixedText<32>::format(
      "%02d%02d%02d%02d%02d%02d%s%s%04d", time.year % 100, time.month, time.day, time.hour,
      time.minute, time.second, eight_of(report.phone_id).c_str(),
      eight_of(report.peer_number).c_str(), port::rand() % 9999);
  port::printf("Qos begin time: %s\n", report.call_id.c_str());
}

void write_report(base::ByteWriter& out, const QosReport& report) {
  out.be16(kMagic).be16(report.header_port).be16(kHeaderSize + kResultSize * report.count);
  out.bytes(kMessageKind).be16(report.server_slot);
  out.be32(report.phone_ip.value).be32(report.phone_port).text(report.phone_id, 16).fill(8);
  out.be32(report.peer_ip.value).text(report.peer_number, 16).be16(report.count);
  const CalendarTime& time = report.begin;
  out.be16(time.year).u8(time.month).u8(time.day).u8(time.hour).u8(time.minute).u8(time.second);
  out.u8(report.closing ? 1 : 0).text(report.call_id, 32);
  for (const QosResult& result : std::span(report.results).first(report.count)) {
    out.be16(result.kind).be32(result.round_trip).be32(result.loss_percent).be32(result.jitter);
    out.text(result.mos, 4);
  }
}

base::FixedText<31> time_text() {
  const CalendarTime time = time_get2();
  return base::FixedText<31>::format("%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                                     time.day, time.hour, time.minute, time.second);
}

void main_time() {
  port::printf("The time is %s\n", time_text().c_str());
}

int sendtest(std::string_view text, std::string_view address, std::uint16_t udp_port) {
  const auto destination = base::Ipv4Address::parse(address);
  if (!destination) return port::ERROR;
  const port::ScopedSocket socket(port::SocketType::udp);
  if (!socket.is_open()) {
    port::printf("syslog : socket error\n");
    return port::ERROR;
  }
  return port::sendto(socket, base::as_bytes(text), {*destination, udp_port});
}

}  // namespace

int qos_monitor_open(base::Endpoint server, std::uint16_t report_count, base::Ipv4Address peer) {
  if (server.address.is_any() || server.port == 0 || g_bQosMonitoring) return 0;
  init_variables_for_qos_monitor();
  g_qos_server = server;
  qos_init_msg(report_count, peer);
  port::printf(
      "###################################\n"
      "############ QOS MONITOR OPEN #########\n"
      "###################################\n"
      "server_ip   = %s \n"
      "server_port = %d \n"
      "rtcp_count  = %d \n",
      server.address.text().c_str(), server.port, g_qos_monitor.count);
  qos_set_callbegintime();
  g_bQosMonitoring = true;
  return 1;
}

int qos_monitor_close() {
  // Nothing is sent while monitoring is off.
  g_qos_monitor.closing = true;
  qos_send_result_to_monitoring_server();
  g_bQosMonitoring = false;
  return 1;
}

bool qos_monitor_is_on() {
  return g_bQosMonitoring;
}

void qos_set_resultlist(std::uint32_t index, std::uint16_t kind, std::uint32_t jitter,
                        std::uint32_t loss_percent, std::uint32_t round_trip,
                        std::string_view mos) {
  if (index >= g_qos_monitor.count) return;
  g_qos_monitor.results[index] = {kind, round_trip, loss_percent, jitter, mos};
}

int qos_send_result_to_monitoring_server() {
  if (!g_bQosMonitoring) return 0;
  const port::ScopedSocket socket(port::SocketType::udp);
  if (!socket.is_open()) {
    port::printf("ERROR: qos_send_result_to_monitoring_server(), socket error\n");
    return 0;
  }
  std::array<std::uint8_t, kHeaderSize + kResultSize * kMostResults> buffer;
  base::ByteWriter out(buffer);
  write_report(out, g_qos_monitor);
  g_qos_monitor.results = {};
  if (port::sendto(socket, out.written(), g_qos_server) != port::ERROR) return 1;
  port::printf("ERROR: qos_send_result_to_monitoring_server(), sendto() error\n");
  return 0;
}

void qos_set_monitorcount(std::uint16_t count) {
  g_qos_monitor.count = std::min(count, kMostResults);
}

std::uint16_t qos_get_monitorcount() {
  return g_qos_monitor.count;
}

void qos_set_phoneinfo_port(std::uint32_t port) {
  g_qos_monitor.phone_port = port;
}

float getMos(std::uint32_t jitter, std::uint32_t round_trip_ms, std::uint32_t loss_percent) {
  const std::int64_t delay = std::int64_t{round_trip_ms} + 2 * std::int64_t{jitter} + 10;
  const std::int64_t impairment = delay < 160 ? delay / 40 : (delay - 120) / 10;
  const float r = std::max(
      93.2F - static_cast<float>(impairment) - 2.5F * static_cast<float>(loss_percent), 0.0F);
  return 1 + 0.035F * r + 0.000007F * r * (r - 60) * (100 - r);
}

SHELL_ROUTINE_AS(time_get2, time_text);
SHELL_ROUTINE(main_time);
SHELL_ROUTINE(sendtest);
SHELL_ROUTINE_AS(qos_test_print, [] {});

}  // namespace orv
