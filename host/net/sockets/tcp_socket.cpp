// TCP sockets.
#include "host/net/sockets/tcp_socket.h"

#include <lwip/priv/tcp_priv.h>

#include "host/net/net_task.h"

namespace host::net {
namespace {

/// Of each kind that no socket owns.
constexpr int kMaxOwnerlessConnections = 32;

TcpSocket& owner(void* argument) {
  return *static_cast<TcpSocket*>(argument);
}

/// lwIP's lists have the newest first.
void shed_oldest(tcp_pcb* list) {
  int count = 0;
  tcp_pcb* oldest = nullptr;
  for (tcp_pcb* block = list; block != nullptr; block = block->next) {
    if (block->errf != nullptr) continue;
    ++count;
    oldest = block;
  }
  if (count > kMaxOwnerlessConnections) tcp_abandon(oldest, /*reset=*/0);
}

}  // namespace

TcpSocket::TcpSocket() : block_(tcp_new()) {
  if (block_ == nullptr) throw std::bad_alloc();
  block_->ttl = kTimeToLive;
  tcp_arg(block_, this);
}

TcpSocket::TcpSocket(tcp_pcb* connection)
    : block_(connection),
      state_(State::connected),
      peer_{from_lwip(connection->remote_ip), connection->remote_port} {
  block_->ttl = kTimeToLive;
  tcp_arg(block_, this);
  watch_connection();
}

TcpSocket::~TcpSocket() {
  if (block_ == nullptr) return;
  tcp_arg(block_, nullptr);
  if (state_ != State::listening) {
    tcp_recv(block_, nullptr);
    tcp_sent(block_, nullptr);
    tcp_err(block_, nullptr);
    // With bytes unread lwIP would reset the connection, and the peer could lose our last answer.
    std::array<std::uint8_t, 1024> discarded{};
    while (!received_.empty()) take(discarded);
  }
  if (tcp_close(block_) != ERR_OK) tcp_abort(block_);
}

err_t TcpSocket::bind(const ip_addr_t& address, u16_t port) {
  if (state_ != State::fresh || block_->local_port != 0) return ERR_VAL;
  // A server that closes and listens again is not kept out by its last connection's remains.
  for (tcp_pcb* list : {tcp_active_pcbs, tcp_tw_pcbs}) {
    for (tcp_pcb* old = list; old != nullptr; old = old->next) {
      if (old->local_port != port || old->errf != nullptr) continue;
      ip_set_option(old, SOF_REUSEADDR);
      ip_set_option(block_, SOF_REUSEADDR);
    }
  }
  return tcp_bind(block_, &address, port);
}

bool TcpSocket::is_readable() const {
  if (state_ == State::listening) return !unaccepted_.empty();
  if (state_ == State::connected) return !received_.empty() || peer_closed_;
  return is_settled();
}

bool TcpSocket::is_writable() const {
  if (state_ != State::connected) return is_settled();
  return tcp_sndbuf(block_) > 0 && tcp_sndqueuelen(block_) < TCP_SNDQUEUELOWAT;
}

int TcpSocket::listen(int backlog) {
  if (state_ != State::fresh) return fail(port::Errno::invalid);
  err_t result = ERR_OK;
  tcp_pcb* const listener = tcp_listen_with_backlog_and_err(block_, 0, &result);
  if (listener == nullptr) return to_status(result);
  block_ = listener;
  state_ = State::listening;
  // As is the custom, there is some room beyond what was asked for.
  backlog_ = static_cast<std::size_t>(std::max(backlog, 0)) * 3 / 2 + 1;
  tcp_accept(block_, [](void* self, tcp_pcb* connection, err_t) -> err_t {
    return connection != nullptr ? owner(self).admit(connection) : err_t{ERR_MEM};
  });
  return port::OK;
}

int TcpSocket::start_connecting(base::Endpoint peer) {
  if (state_ != State::fresh) return fail(port::Errno::invalid);
  const ip_addr_t address = to_lwip(peer.address);
  const err_t result = tcp_connect(block_, &address, peer.port, [](void* self, tcp_pcb*, err_t) {
    owner(self).become(State::connected);
    return err_t{ERR_OK};
  });
  if (result == ERR_OK) {
    state_ = State::connecting;
    watch_connection();
  }
  return to_status(result);
}

int TcpSocket::check_connected() const {
  if (state_ == State::connected) return port::OK;
  return fail(state_ == State::lost ? port::Errno::connection_lost : port::Errno::not_connected);
}

port::SocketId TcpSocket::take_connection(base::Endpoint* peer) {
  if (state_ != State::listening) {
    port::errnoSet(port::Errno::invalid);
    return port::SocketId::none;
  }
  std::unique_ptr<TcpSocket> connection = std::move(unaccepted_.front());
  unaccepted_.pop_front();
  if (peer != nullptr) *peer = connection->peer_;
  return add_socket(std::move(connection));
}

int TcpSocket::take(base::MutableBytes buffer) {
  if (received_.empty()) return peer_closed_ ? 0 : check_connected();
  const auto size =
      static_cast<u16_t>(std::min({buffer.size(), received_.size(), std::size_t{TCP_WND}}));
  std::copy_n(received_.begin(), size, buffer.begin());
  received_.erase(received_.begin(), received_.begin() + size);
  if (block_ != nullptr) tcp_recved(block_, size);
  return size;
}

int TcpSocket::write(base::Bytes bytes) {
  if (check_connected() != port::OK) return port::ERROR;
  const auto size = static_cast<u16_t>(std::min<std::size_t>(bytes.size(), tcp_sndbuf(block_)));
  const err_t result = tcp_write(block_, bytes.data(), size, TCP_WRITE_FLAG_COPY);
  if (result != ERR_OK) return to_status(result);
  tcp_output(block_);
  return size;
}

void TcpSocket::watch_connection() {
  // What is written just before a reset of the telephone must not be held back.
  tcp_nagle_disable(block_);
  tcp_recv(block_, [](void* self, tcp_pcb*, pbuf* data, err_t) {
    owner(self).keep(Pbuf(data));
    return err_t{ERR_OK};
  });
  tcp_sent(block_, [](void* self, tcp_pcb*, u16_t) {
    owner(self).waiters.wake_all();
    return err_t{ERR_OK};
  });
  // lwIP has freed its record by the time that it reports the loss.
  tcp_err(block_, [](void* self, err_t) {
    owner(self).block_ = nullptr;
    owner(self).become(State::lost);
  });
}

void TcpSocket::become(State state) {
  state_ = state;
  waiters.wake_all();
}

/// Any result but ERR_OK has lwIP reset the connection.
err_t TcpSocket::admit(tcp_pcb* connection) {
  std::erase_if(unaccepted_, [](const auto& waiting) { return waiting->state_ == State::lost; });
  if (unaccepted_.size() >= backlog_) return ERR_MEM;
  unaccepted_.push_back(std::make_unique<TcpSocket>(connection));
  waiters.wake_all();
  return ERR_OK;
}

/// The window bounds what is kept, since it opens only as the bytes are read.
void TcpSocket::keep(Pbuf data) {
  if (data) {
    const std::vector<std::uint8_t> bytes = to_bytes(*data);
    received_.insert(received_.end(), bytes.begin(), bytes.end());
  } else {
    peer_closed_ = true;
  }
  waiters.wake_all();
}

void shed_surplus_connections() {
  shed_oldest(tcp_active_pcbs);
  shed_oldest(tcp_tw_pcbs);
}

}  // namespace host::net

namespace port {

using namespace host::net;

int listen(SocketId socket, int backlog) {
  const StackLock lock;
  auto* const tcp = find_socket<TcpSocket>(socket);
  return tcp != nullptr ? tcp->listen(backlog) : ERROR;
}

SocketId accept(SocketId listener, base::Endpoint* peer) {
  auto* const tcp = await_socket<TcpSocket>(listener, &TcpSocket::is_readable);
  const StackLock lock;
  return tcp != nullptr ? tcp->take_connection(peer) : SocketId::none;
}

int connect(SocketId socket, base::Endpoint peer) {
  auto* tcp = find_socket<TcpSocket>(socket);
  if (tcp == nullptr) return ERROR;
  if (const StackLock lock; tcp->start_connecting(peer) != OK) return ERROR;
  tcp = await_socket<TcpSocket>(socket, &TcpSocket::is_settled);
  return tcp != nullptr ? tcp->check_connected() : ERROR;
}

int send(SocketId socket, base::Bytes bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    auto* const tcp = await_socket<TcpSocket>(socket, &TcpSocket::is_writable);
    const StackLock lock;
    const int taken = tcp != nullptr ? tcp->write(bytes.subspan(sent)) : ERROR;
    if (taken == ERROR && (sent == 0 || errnoGet() != Errno::unavailable)) return ERROR;
    if (taken == ERROR) break;
    sent += static_cast<std::size_t>(taken);
  }
  return static_cast<int>(sent);
}

int recv(SocketId socket, base::MutableBytes buffer) {
  auto* const tcp = await_socket<TcpSocket>(socket, &TcpSocket::is_readable);
  const StackLock lock;
  return tcp != nullptr ? tcp->take(buffer) : ERROR;
}

}  // namespace port
