// Listening, accepting, and the buffers of the control connection.
#include "host/program/control_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/program/protocol.h"
#include "host/program/reset.h"

namespace host {
namespace {

/// A client that lets this much pile up is not reading.
constexpr std::size_t kMostUnsent = 64 * 1024 * 1024;
/// What the outgoing buffer keeps once it has emptied. Usual traffic fits, and a burst of events
/// gives back what it took, so that the telephone's heap does not keep the largest burst ever.
constexpr std::size_t kKeptUnsent = 4 * 1024;

/// Whether a socket file is left from a program that has gone. A datagram socket can ask without
/// becoming the client of one that is still there.
bool is_abandoned(const sockaddr_un& address) {
  std::error_code ignored;
  if (!std::filesystem::is_socket(address.sun_path, ignored)) return false;
  const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const bool refused =
      connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  close(probe);
  return refused;
}

bool has_hung_up(int client) {
  pollfd state{client, POLLRDHUP, 0};
  return poll(&state, 1, 0) > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int listen_at(const std::string& path) {
  const auto failure = [&](int error) {
    return std::system_error(error, std::generic_category(), "cannot listen at " + path);
  };
  sockaddr_un address{.sun_family = AF_UNIX};
  if (path.size() >= sizeof address.sun_path) throw failure(ENAMETOOLONG);
  path.copy(address.sun_path, path.size());
  if (is_abandoned(address)) unlink(path.c_str());

  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // The file takes the socket's mode, so it is never open to others.
  if (fchmod(listener, S_IRUSR | S_IWUSR) != 0 ||
      bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0) {
    throw failure(errno);
  }
  return listener;
}

}  // namespace

ControlSocket::ControlSocket(std::string path, std::function<void()> on_connect)
    : path_(std::move(path)), on_connect_(std::move(on_connect)) {
  const auto kept_listener = kept_descriptor("control.listener");
  listener_ = kept_listener ? *kept_listener : listen_at(path_);
  accepting_.emplace(listener_, [this] { accept_client(); });
  if (const auto client = kept_descriptor("control.client")) {
    adopt(*client);
    received_ = kept_text("control.received").value_or("");
    unsent_ = kept_text("control.unsent").value_or("");
  } else {
    dismiss_client();
  }
}

ControlSocket::~ControlSocket() {
  unlink(path_.c_str());
  close(listener_);
  if (has_client()) close(client_);
}

void ControlSocket::before_reset() {
  flush();
  keep_descriptor("control.listener", listener_);
  if (!has_client()) return;
  keep_descriptor("control.client", client_);
  keep_text("control.received", std::string_view(received_).substr(taken_));
  keep_text("control.unsent", unsent_);
}

void ControlSocket::dismiss_client() {
  reading_.reset();
  if (has_client()) close(client_);
  client_ = -1;
  received_.clear();
  taken_ = 0;
  unsent_.clear();
}

void ControlSocket::accept_client() {
  // One that comes as the last leaves waits until that one's requests have been served.
  if (has_client() && has_hung_up(client_)) return;
  const int client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (client < 0) return;
  if (has_client()) {
    const std::string refusal = protocol::error_reply("another client is connected");
    [[maybe_unused]] const ssize_t ignored =
        ::send(client, refusal.data(), refusal.size(), MSG_NOSIGNAL);
    close(client);
    return;
  }
  adopt(client);
  on_connect_();
}

void ControlSocket::adopt(int client) {
  client_ = client;
  reading_.emplace(client_, [this] { receive(); });
}

void ControlSocket::receive() {
  received_.erase(0, std::exchange(taken_, 0));
  // Every whole line has been taken, so this is the beginning of one.
  if (received_.size() > kLongestLine) received_.resize(kLongestLine + 1);

  std::array<char, 16 * 1024> buffer;
  const ssize_t count = read(client_, buffer.data(), buffer.size());
  if (count > 0) {
    received_.append(buffer.data(), static_cast<std::size_t>(count));
  } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
    reading_.reset();
  }
}

std::optional<std::string> ControlSocket::next_line() {
  const std::size_t end = received_.find('\n', taken_);
  if (end == std::string::npos) return std::nullopt;
  const std::size_t start = std::exchange(taken_, end + 1);
  return received_.substr(start, std::min(end - start, kLongestLine + 1));
}

void ControlSocket::send(std::string_view text) {
  if (!has_client()) return;
  unsent_ += text;
  if (unsent_.size() > kMostUnsent) drain();
}

bool ControlSocket::flush() {
  if (unsent_.empty()) return true;
  const ssize_t count = ::send(client_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
  if (count >= 0) {
    unsent_.erase(0, static_cast<std::size_t>(count));
  } else if (errno != EAGAIN && errno != EINTR) {
    unsent_.clear();
  }
  if (unsent_.empty() && unsent_.capacity() > kKeptUnsent) std::string().swap(unsent_);
  return unsent_.empty();
}

void ControlSocket::drain() {
  constexpr int kPatienceMs = 1000;
  while (!flush()) {
    pollfd writable{client_, POLLOUT, 0};
    if (poll(&writable, 1, kPatienceMs) > 0) continue;
    shutdown(client_, SHUT_RDWR);
    unsent_.clear();
    reading_.reset();
  }
}

}  // namespace host
