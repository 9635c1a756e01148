// What UDP and TCP sockets share: the table that owns them, and waiting on one.
#pragma once

#include <lwip/ip.h>

#include <memory>

#include "host/kernel/wait_queue.h"
#include "port/socket.h"

namespace host::net {

/// Made, used and destroyed under the `StackLock`.
class Socket {
 public:
  static constexpr u8_t kTimeToLive = 64;
  static constexpr std::size_t kDefaultReceiveBuffer = 41600;

  Socket() = default;
  virtual ~Socket() = default;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  /// lwIP's record of the socket; null once a connection is gone.
  virtual ip_pcb* control_block() = 0;
  virtual err_t bind(const ip_addr_t& address, u16_t port) = 0;
  /// Whether a read or an accept would return at once.
  [[nodiscard]] virtual bool is_readable() const = 0;

  WaitQueue waiters;
  bool non_blocking = false;
  std::size_t receive_buffer = kDefaultReceiveBuffer;
};

/// `none`, with the errno set, when the table is full.
port::SocketId add_socket(std::unique_ptr<Socket> socket);

/// Null, with the errno set, when there is no such socket.
Socket* find_socket(port::SocketId id);

/// The same, for a call that only one kind of socket has.
template <class Kind>
Kind* find_socket(port::SocketId id) {
  Socket* const socket = find_socket(id);
  auto* const of_kind = dynamic_cast<Kind*>(socket);
  if (socket != nullptr && of_kind == nullptr) port::errnoSet(port::Errno::invalid);
  return of_kind;
}

/// Waits until the socket is `ready`. Null, with the errno set, when it may not wait or has gone.
template <class Kind, class Condition>
Kind* await_socket(port::SocketId id, Condition ready) {
  // Looked up afresh after each wait, in which another task may have closed it.
  while (Kind* const socket = find_socket<Kind>(id)) {
    if ((socket->*ready)()) return socket;
    if (socket->non_blocking) {
      port::errnoSet(port::Errno::unavailable);
      break;
    }
    socket->waiters.wait();
  }
  return nullptr;
}

}  // namespace host::net
