// UDP sockets.
#include "host/net/sockets/udp_socket.h"

#include "host/net/net_task.h"
#include "host/net/stack/routes.h"

namespace host::net {
namespace {

constexpr std::size_t kLongestDatagram = 9216;
/// Charged to the receive buffer for each datagram, so that empty ones fill it too.
constexpr std::size_t kDatagramOverhead = 64;

}  // namespace

std::size_t UdpSocket::Datagram::cost() const {
  return data->tot_len + kDatagramOverhead;
}

UdpSocket::UdpSocket() : block_(udp_new()) {
  if (block_ == nullptr) throw std::bad_alloc();
  block_->ttl = kTimeToLive;
  const auto arrived = [](void* self, udp_pcb*, pbuf* data, const ip_addr_t* address, u16_t port) {
    static_cast<UdpSocket*>(self)->keep({Pbuf(data), {from_lwip(*address), port}});
  };
  udp_recv(block_, arrived, this);
}

UdpSocket::~UdpSocket() {
  udp_remove(block_);
}

err_t UdpSocket::bind(const ip_addr_t& address, u16_t port) {
  return block_->local_port == 0 ? udp_bind(block_, &address, port) : err_t{ERR_VAL};
}

int UdpSocket::send(base::Bytes datagram, base::Endpoint to) {
  if (datagram.size() > kLongestDatagram || to.port == 0) return fail(port::Errno::invalid);
  const auto hop = next_hop(to.address);
  if (!hop) return fail(port::Errno::unreachable);
  if (hop->interface->is_broadcast(to.address) && ip_get_option(block_, SOF_BROADCAST) == 0) {
    return fail(port::Errno::invalid);
  }
  const ip_addr_t address = to_lwip(to.address);
  const Pbuf data = to_pbuf(datagram, PBUF_TRANSPORT);
  const err_t result = udp_sendto_if(block_, data.get(), &address, to.port, &hop->interface->lwip);
  return result == ERR_OK ? static_cast<int>(datagram.size()) : to_status(result);
}

int UdpSocket::take(base::MutableBytes buffer, base::Endpoint* from) {
  const Datagram datagram = std::move(waiting_.front());
  waiting_.pop_front();
  waiting_cost_ -= datagram.cost();
  if (from != nullptr) *from = datagram.from;
  const auto size =
      static_cast<u16_t>(std::min<std::size_t>(buffer.size(), datagram.data->tot_len));
  return pbuf_copy_partial(datagram.data.get(), buffer.data(), size, 0);
}

void UdpSocket::keep(Datagram datagram) {
  if (waiting_cost_ + datagram.cost() > receive_buffer) return;
  waiting_cost_ += datagram.cost();
  waiting_.push_back(std::move(datagram));
  waiters.wake_all();
}

}  // namespace host::net

namespace port {

using namespace host::net;

int sendto(SocketId socket, base::Bytes datagram, base::Endpoint to) {
  const StackLock lock;
  auto* const udp = find_socket<UdpSocket>(socket);
  return udp != nullptr ? udp->send(datagram, to) : ERROR;
}

int recvfrom(SocketId socket, base::MutableBytes buffer, base::Endpoint* from) {
  auto* const udp = await_socket<UdpSocket>(socket, &UdpSocket::is_readable);
  return udp != nullptr ? udp->take(buffer, from) : ERROR;
}

}  // namespace port
