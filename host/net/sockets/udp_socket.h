// UDP sockets.
#pragma once

#include <lwip/udp.h>

#include <deque>

#include "host/net/lwip_types.h"
#include "host/net/sockets/socket.h"

namespace host::net {

class UdpSocket : public Socket {
 public:
  UdpSocket();
  ~UdpSocket() override;

  ip_pcb* control_block() override { return reinterpret_cast<ip_pcb*>(block_); }
  err_t bind(const ip_addr_t& address, u16_t port) override;
  [[nodiscard]] bool is_readable() const override { return !waiting_.empty(); }

  int send(base::Bytes datagram, base::Endpoint to);
  /// For a socket that is readable.
  int take(base::MutableBytes buffer, base::Endpoint* from);

 private:
  struct Datagram {
    Pbuf data;
    base::Endpoint from;

    [[nodiscard]] std::size_t cost() const;
  };

  void keep(Datagram datagram);

  udp_pcb* block_;
  std::deque<Datagram> waiting_;
  std::size_t waiting_cost_ = 0;
};

}  // namespace host::net
