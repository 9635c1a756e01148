// The three traps, which leave through a socket of their own.
#include <algorithm>

#include "pform/application/network/snmp/snmp.h"
#include "pform/bsp/env/environment.h"
#include "port/clock.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/snmp.h"
#include "port/socket.h"

namespace orv {
namespace {

constexpr std::uint16_t kTrapPort = 162;
constexpr std::uint32_t kStatusGroup = 7;
constexpr std::int32_t kLargest31Bits = 0x7FFF'FFFF;

std::int32_t get_request_id() {
  static std::int32_t last = 0x4000'0001;
  last = last == kLargest31Bits ? 1 : last + 1;
  return last;
}

/// Hundredths of a second on the calendar clock, which a call server sets.
std::uint32_t time_ticks() {
  return static_cast<std::uint32_t>(port::clock_gettime().seconds * 100 & kLargest31Bits);
}

/// Returns the length, or 0.
std::size_t crt_trap(Trap kind, base::MutableBytes buffer, std::int32_t request_id) {
  if (kind < Trap::phoneConnect || kind > Trap::linkError) return 0;
  std::array<std::uint32_t, objid_n_velmoraORV7700_mib.size() + 2> identifier{};
  auto* const below_root = std::ranges::copy(objid_n_velmoraORV7700_mib, identifier.begin()).out;
  std::ranges::copy(std::array{kStatusGroup, static_cast<std::uint32_t>(kind)}, below_root);
  return port::SNMP_Encode_Packet({"public", request_id, time_ticks(), identifier}, buffer);
}

}  // namespace

void orv7700_TrapSend(Trap kind) {
  const auto receiver = env_address("TRAP_IP");
  const port::ScopedSocket socket(port::SocketType::udp);
  if (!socket.is_open()) {
    port::printf("SNMP: Unable to open socket\n");
    return;
  }
  std::array<std::uint8_t, 128> message{};
  const std::size_t length = crt_trap(kind, message, get_request_id());
  if (length == 0 || !receiver || receiver->is_any()) return;
  port::sendto(socket, std::span(message).first(length), {*receiver, kTrapPort});
}

SHELL_ROUTINE(orv7700_TrapSend);

}  // namespace orv
