// UDP and TCP sockets over IPv4. Tasks only.
//
// A call that fails returns ERROR, or `none`, and sets the errno. Any task may close a socket; one
// that waits on it then fails with `Errno::invalid_id`.
#pragma once

#include "base/address.h"
#include "base/bytes.h"
#include "port/clock.h"
#include "port/status.h"

namespace port {

/// Never used again once its socket is closed. Every call refuses `none` with ERROR.
enum class SocketId : int { none = -1 };

enum class SocketType { udp, tcp };

enum class SocketOption {
  broadcast,       ///< Non-zero: datagrams may be sent to a broadcast address.
  reuse_address,   ///< Non-zero: the port may be shared with other sockets that say the same.
  tos,             ///< The type-of-service byte of all that is sent.
  non_blocking,    ///< Non-zero: a call that would wait fails with `Errno::unavailable`.
  receive_buffer,  ///< Bytes of datagrams that may wait to be read; more are dropped.
};

SocketId socket(SocketType type);
/// A connection still delivers what was sent before it was closed.
int close(SocketId socket);
int setsockopt(SocketId socket, SocketOption option, int value);

/// 0.0.0.0 stands for every interface, and port 0 for any free port. An interface that has no
/// address yet takes nothing but the datagrams for a DHCP client's port.
int bind(SocketId socket, base::Endpoint local);

/// Waits until there is something to read or accept, or the connection has ended. Returns 1 then,
/// and 0 when the time runs out. `NO_WAIT` makes it a cheap poll.
int select(SocketId socket, Ticks timeout);

/// Sends one datagram, whole, and returns its length. Never waits.
int sendto(SocketId socket, base::Bytes datagram, base::Endpoint to);
/// Waits for a datagram and returns the number of bytes stored; what does not fit is lost.
int recvfrom(SocketId socket, base::MutableBytes buffer, base::Endpoint* from = nullptr);

int listen(SocketId socket, int backlog);
SocketId accept(SocketId listener, base::Endpoint* peer = nullptr);
int connect(SocketId socket, base::Endpoint peer);
/// Waits until the connection has taken all the bytes, and returns their number.
int send(SocketId socket, base::Bytes bytes);
/// Waits for at least one byte and returns the number stored; 0 once the peer has closed.
int recv(SocketId socket, base::MutableBytes buffer);

/// A socket that is closed at the end of a scope.
class [[nodiscard]] ScopedSocket {
 public:
  explicit ScopedSocket(SocketId id = SocketId::none) : id_(id) {}
  explicit ScopedSocket(SocketType type) : id_(socket(type)) {}
  ~ScopedSocket() { reset(); }
  ScopedSocket(const ScopedSocket&) = delete;
  ScopedSocket& operator=(const ScopedSocket&) = delete;

  [[nodiscard]] bool is_open() const { return id_ != SocketId::none; }
  operator SocketId() const { return id_; }

  /// Closes the socket and holds another.
  void reset(SocketId id = SocketId::none) {
    if (is_open()) close(id_);
    id_ = id;
  }

 private:
  SocketId id_;
};

}  // namespace port
