// The table of sockets, and the calls that apply to every kind.
#include "host/net/sockets/socket.h"

#include <algorithm>
#include <map>

#include "host/net/net_task.h"
#include "host/net/sockets/tcp_socket.h"
#include "host/net/sockets/udp_socket.h"
#include "host/net/stack/interface.h"
#include "port/console.h"
#include "port/shell.h"

namespace host::net {
namespace {

constexpr std::size_t kMaxSockets = 250;
/// The console has the numbers below.
constexpr int kFirstId = 4;

/// Never destroyed: tasks still wait on sockets when the program ends.
std::map<port::SocketId, std::unique_ptr<Socket>>& sockets() {
  static auto* const table = new std::map<port::SocketId, std::unique_ptr<Socket>>;
  return *table;
}

void set_flag(ip_pcb& block, u8_t flag, bool on) {
  block.so_options = static_cast<u8_t>(on ? block.so_options | flag : block.so_options & ~flag);
}

/// Sockets still to be refused as though the table were full; a test tool for the paths that
/// a telephone takes when its stack runs short.
int refusals = 0;

void socketShow() {
  port::printf("sockets %zu of %zu\n", sockets().size(), kMaxSockets);
}

/// The next `count` sockets, whether opened or accepted, are refused.
int socketRefuse(int count) {
  refusals = std::max(count, 0);
  return port::OK;
}

SHELL_ROUTINE(socketShow);
SHELL_ROUTINE(socketRefuse);

}  // namespace

void power_off_sockets() {
  for (auto& [id, socket] : sockets()) socket->waiters.forget();
  sockets().clear();
  refusals = 0;
}

port::SocketId add_socket(std::unique_ptr<Socket> socket) {
  static int next_id = kFirstId;
  if (refusals > 0 || sockets().size() == kMaxSockets) {
    refusals = std::max(refusals - 1, 0);
    port::errnoSet(port::Errno::no_resources);
    return port::SocketId::none;
  }
  return sockets().emplace(port::SocketId{next_id++}, std::move(socket)).first->first;
}

Socket* find_socket(port::SocketId id) {
  const auto found = sockets().find(id);
  if (found != sockets().end()) return found->second.get();
  port::errnoSet(port::Errno::invalid_id);
  return nullptr;
}

}  // namespace host::net

namespace port {

using namespace host::net;

SocketId socket(SocketType type) {
  const StackLock lock;
  if (type == SocketType::udp) return add_socket(std::make_unique<UdpSocket>());
  return add_socket(std::make_unique<TcpSocket>());
}

int close(SocketId socket) {
  const StackLock lock;
  return sockets().erase(socket) != 0 ? OK : fail(Errno::invalid_id);
}

int setsockopt(SocketId socket, SocketOption option, int value) {
  Socket* const open = find_socket(socket);
  if (open == nullptr) return ERROR;
  ip_pcb* const block = open->control_block();
  if (block == nullptr) return fail(Errno::connection_lost);
  if (value < 0) return fail(Errno::invalid);
  switch (option) {
    case SocketOption::broadcast:
      set_flag(*block, SOF_BROADCAST, value != 0);
      break;
    case SocketOption::reuse_address:
      set_flag(*block, SOF_REUSEADDR, value != 0);
      break;
    case SocketOption::tos:
      block->tos = static_cast<u8_t>(value);
      break;
    case SocketOption::non_blocking:
      open->non_blocking = value != 0;
      break;
    case SocketOption::receive_buffer:
      open->receive_buffer = static_cast<std::size_t>(value);
      break;
  }
  return OK;
}

int bind(SocketId socket, base::Endpoint local) {
  const StackLock lock;
  Socket* const open = find_socket(socket);
  if (open == nullptr) return ERROR;
  if (!local.address.is_any() && !is_own_address(local.address)) {
    return fail(Errno::address_unavailable);
  }
  return to_status(open->bind(to_lwip(local.address), local.port));
}

int select(SocketId socket, Ticks timeout) {
  while (Socket* const open = find_socket(socket)) {
    if (open->is_readable()) return 1;
    if (timeout == NO_WAIT) return 0;
    const std::uint32_t began = tickGet();
    if (open->waiters.wait(timeout) == host::WaitQueue::Outcome::timed_out) return 0;
    if (timeout != WAIT_FOREVER) {
      timeout = std::max(timeout - static_cast<Ticks>(tickGet() - began), NO_WAIT);
    }
  }
  return ERROR;
}

}  // namespace port
