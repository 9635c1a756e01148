// The receive task, and which datagrams it lets through.
#include "pform/application/signalling/receiver.h"

#include <array>

#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/signalling/dispatch.h"
#include "pform/application/signalling/primary_server.h"
#include "pform/application/signalling/transport.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/socket.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr const char* kTaskName = "tMVX_KPRX";
constexpr int kPriority = 2;
constexpr std::size_t kStackBytes = 16384;

/// A datagram that fills the buffer may have been cut, so the longest is one byte less.
constexpr std::size_t kBufferBytes = 512;
/// Lets the display and the lamps keep up with a burst of orders.
constexpr port::Ticks kPauseBetweenDatagrams = 2;
constexpr port::Ticks kPauseWithoutLink = 50;

/// From its byte 52 on, an audio order holds the call's keys.
std::size_t printable_bytes(const kp_msg_header& header) {
  const bool is_audio = header.family == FAMILY_LARGE && header.id == LARGE_AUDIO_CTRL;
  return is_audio ? kSignalHeaderBytes + 52 : kBufferBytes;
}

void dump(base::Bytes datagram, std::size_t printable) {
  constexpr const char* kRule = "-------------------------------------------------------";
  Xspy(kp_mcb.spy_key, SPY_INFO, "Receive MSG DATA");
  port::printf("      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n%s", kRule);
  for (unsigned offset = 0; offset < datagram.size(); ++offset) {
    if (offset % 16 == 0) port::printf("\n%04x  ", offset);
    offset < printable ? port::printf("%02x ", datagram[offset]) : port::printf("** ");
  }
  port::printf("\n%s\n", kRule);
}

void accept(base::Bytes datagram, base::Ipv4Address source) {
  // 0.0.0.0 is also how an empty server slot is written.
  if (upgrade_param.busy || datagram.size() >= kBufferBytes || source.is_any()) return;
  const std::optional<ServerMessage> message = ServerMessage::parse(datagram, source);
  if (!message) return;
  if (LOW_RX_MESSEAGE_DEBUG) dump(datagram, printable_bytes(message->header()));

  if (is_primary_server_answer(*message)) {
    note_primary_server_answer();
  } else if (is_server_in_use(source)) {
    kp_dispatch(*message);
  }
}

void kp_msg_rx_task() {
  std::array<std::uint8_t, kBufferBytes> buffer{};
  for (;;) {
    if (port::select(kp_mcb.kp_phone_sock_fd, port::WAIT_FOREVER) != 1 || !kp_mcb.wan_link) {
      port::taskDelay(kPauseWithoutLink);
      continue;
    }
    base::Endpoint from;
    const int length = port::recvfrom(kp_mcb.kp_phone_sock_fd, buffer, &from);
    if (length > 0) accept(base::Bytes(buffer).first(length), from.address);
    port::taskDelay(kPauseBetweenDatagrams);
  }
}

}  // namespace

void kp_signal_rx_task_create() {
  if (port::taskNameToId(kTaskName) != port::TaskId::none) return;
  port::taskSpawn(kTaskName, kPriority, kStackBytes, kp_msg_rx_task);
}

void kp_signal_rx_task_delete() {
  port::taskDelete(port::taskNameToId(kTaskName));
}

void kp_signal_restart() {
  kp_signal_rx_task_delete();
  kp_signal_rx_task_create();
}

SHELL_VARIABLE(LOW_RX_MESSEAGE_DEBUG);
SHELL_ROUTINE(kp_signal_restart);

}  // namespace orv
