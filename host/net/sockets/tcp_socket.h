// TCP sockets.
#pragma once

#include <lwip/tcp.h>

#include <deque>

#include "host/net/lwip_types.h"
#include "host/net/sockets/socket.h"

namespace host::net {

class TcpSocket : public Socket {
 public:
  TcpSocket();
  /// For a connection that a listener has taken.
  explicit TcpSocket(tcp_pcb* connection);
  ~TcpSocket() override;

  ip_pcb* control_block() override { return reinterpret_cast<ip_pcb*>(block_); }
  err_t bind(const ip_addr_t& address, u16_t port) override;
  [[nodiscard]] bool is_readable() const override;
  /// Whether a write would take some bytes, or fail, at once.
  [[nodiscard]] bool is_writable() const;
  [[nodiscard]] bool is_settled() const { return state_ != State::connecting; }

  int listen(int backlog);
  int start_connecting(base::Endpoint peer);
  /// OK on a connection, else ERROR with the reason.
  [[nodiscard]] int check_connected() const;

  // For a socket that is readable, or writable.
  port::SocketId take_connection(base::Endpoint* peer);
  int take(base::MutableBytes buffer);
  int write(base::Bytes bytes);

 private:
  enum class State { fresh, listening, connecting, connected, lost };

  void watch_connection();
  void become(State state);
  err_t admit(tcp_pcb* connection);
  void keep(Pbuf data);

  tcp_pcb* block_;
  State state_ = State::fresh;
  base::Endpoint peer_;
  std::deque<std::uint8_t> received_;
  bool peer_closed_ = false;
  std::deque<std::unique_ptr<TcpSocket>> unaccepted_;
  std::size_t backlog_ = 0;
};

/// lwIP sets no limit to half-open and to closed connections, so a flood of them could take all
/// memory. This drops the oldest. Call it after each packet, under the `StackLock`.
void shed_surplus_connections();

}  // namespace host::net
