// A developer's probe: two telephones run it at once, to see whether a datagram gets through.
#include <array>

#include "pform/bsp/own_address.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/socket.h"

namespace orv {
namespace {

constexpr std::string_view kPort = "10009";
constexpr std::string_view kTimeoutMs = "100";
constexpr std::string_view kText = "I have IPSec functions";
constexpr int kStartDelayMs = 20;
constexpr int kSendingMs = 70;
constexpr int kIntervalMs = 30;
constexpr std::uint8_t kPriority = 31;
constexpr std::uint32_t kStackBytes = 4096;
constexpr std::uint16_t kQueueDepth = 30;

constexpr std::string_view kHeard = "Dest has IPSec";
constexpr std::string_view kNotHeard = "RX dead";
constexpr std::string_view kSent = "TX: let me dead";

struct Probe {
  std::string_view local;
  std::string_view peer;
  mxp_queue* reports;
};

base::Endpoint endpoint(std::string_view address, std::string_view port_text) {
  return {nwx_inet_addr(address), base::leading_number<std::uint16_t>(port_text)};
}

int failed(const char* step) {
  port::perror(step);
  return 0;
}

/// Returns 1 when the next datagram, within the time, is the text.
int udp_str_recv(std::string_view local, std::string_view /*peer*/, std::string_view port_text,
                 std::string_view timeout_ms, std::string_view expected) {
  const port::ScopedSocket socket(port::SocketType::udp);
  if (!socket.is_open()) return failed("udp_str_recv(), socket()");
  if (port::bind(socket, endpoint(local, port_text)) != port::OK)
    return failed("udp_str_recv, bind()");
  const port::Ticks timeout = port::ms_to_ticks(std::max(base::leading_number(timeout_ms), 0));
  if (port::select(socket, timeout) != 1) return 0;
  std::array<std::uint8_t, 512> buffer{};
  const int size = port::recvfrom(socket, buffer);
  return size >= 0 && base::ByteReader(buffer).text(size) == expected ? 1 : 0;
}

/// Returns 1 when the text was sent.
int udp_str_send(std::string_view /*local*/, std::string_view peer, std::string_view port_text,
                 std::string_view /*unused*/, std::string_view text) {
  const port::ScopedSocket socket(port::SocketType::udp);
  if (!socket.is_open()) return failed("udp_str_send(), socket()");
  const int sent = port::sendto(socket, base::as_bytes(text), endpoint(peer, port_text));
  return sent == port::ERROR ? failed("udp_str_send(), sendto()") : 1;
}

/// The task then idles until it is deleted.
void report(const Probe& probe, const std::string_view& news) {
  mvx_send_queuemsg(probe.reports, reinterpret_cast<mxp_word>(&news));
  for (;;) XtSleep(nullptr, port::WAIT_FOREVER);
}

void receiver_task(mxp_word argument) {
  const auto& probe = *reinterpret_cast<const Probe*>(argument);
  mvx_sleep(nullptr, kStartDelayMs);
  const bool heard = udp_str_recv(probe.local, probe.peer, kPort, kTimeoutMs, kText) == 1;
  report(probe, heard ? kHeard : kNotHeard);
}

void sender_task(mxp_word argument) {
  const auto& probe = *reinterpret_cast<const Probe*>(argument);
  mvx_sleep(nullptr, kStartDelayMs);
  for (int count = 0; count < kSendingMs / kIntervalMs; ++count) {
    udp_str_send(probe.local, probe.peer, kPort, {}, kText);
    mvx_sleep(nullptr, kIntervalMs);
  }
  report(probe, kSent);
}

/// Waits for that many tasks, and says whether one of them heard the peer.
bool await_reports(const Probe& probe, int tasks) {
  bool heard = false;
  mxp_word news = 0;
  for (; tasks > 0 && XqWait(probe.reports, port::WAIT_FOREVER, &news) == MXP_OK; --tasks) {
    heard = heard || *reinterpret_cast<const std::string_view*>(news) == kHeard;
  }
  return heard;
}

/// Returns 1 when the peer's text arrived.
int ipsec_chk_by_udp_string(std::string_view local, std::string_view peer) {
  const Probe probe{local, peer, mvx_create_queue("UMain", nullptr, kQueueDepth, 0)};
  if (probe.reports == nullptr) return failed("IPSec Check Recv task can't created.");

  const auto argument = reinterpret_cast<mxp_word>(&probe);
  mxp_tcb* const receiver = mvx_create_task("rUS", receiver_task, argument, kPriority, kStackBytes);
  if (receiver == nullptr) {
    mvx_delete_queue(probe.reports);
    return failed("IPSec Check Recv task can't created.");
  }
  mxp_tcb* const sender = mvx_create_task("sUS", sender_task, argument, kPriority, kStackBytes);
  if (sender == nullptr) port::perror("IPSec Check Send task can't created.");

  // The receiver is always waited for: deleting it sooner would leave its socket open.
  const bool heard = await_reports(probe, sender != nullptr ? 2 : 1);
  mvx_delete_task(receiver);
  if (sender != nullptr) mvx_delete_task(sender);
  mvx_delete_queue(probe.reports);
  return heard && sender != nullptr ? 1 : 0;
}

}  // namespace

SHELL_ROUTINE(ipsec_chk_by_udp_string);
SHELL_ROUTINE(udp_str_recv);
SHELL_ROUTINE(udp_str_send);

}  // namespace orv
