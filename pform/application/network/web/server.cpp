// The web server's task, which serves one connection at a time. The shell's `vxhttp` starts it.
#include "pform/application/network/web/site.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/socket.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr const char* kTaskName = "GW_HTTPD";
constexpr int kPriority = 30;
constexpr std::size_t kStackSize = 20000;
constexpr std::uint16_t kPort = 8080;
constexpr int kReceiveBuffer = 16000;
constexpr int kBacklog = 30;
constexpr int kPatienceMs = 10'000;
constexpr int kRetryMs = 100;

port::SocketId http_fd = port::SocketId::none;
port::SocketId client = port::SocketId::none;
port::TimerId send_timer = port::TimerId::none;
std::array<std::uint8_t, kLongestHttpHead + kLongestHttpBody> received;

/// Ticks to wait after each write.
port::Ticks kludge_delay = 0;

/// Nothing when the client leaves, or falls silent, before its request is whole.
std::optional<HttpRequest> receive_request() {
  std::size_t size = 0;
  for (;;) {
    if (port::select(client, port::ms_to_ticks(kPatienceMs)) <= 0) return std::nullopt;
    const int count = port::recv(client, base::MutableBytes(received).subspan(size));
    if (count == port::ERROR) port::printf("vhttpReadInputLine: read error\n");
    if (count <= 0) return std::nullopt;
    size += static_cast<std::size_t>(count);
    const HttpRequest request = read_http_request(base::as_text(received).substr(0, size));
    if (request.state != HttpRequest::State::incomplete) return request;
  }
}

/// The timer closes the connection of a client that takes nothing, which ends the wait.
bool vhttpWriteSock(base::Bytes bytes) {
  port::timer_settime(send_timer, port::ms_to_ticks(kPatienceMs), 0);
  const bool sent = port::send(client, bytes) != port::ERROR;
  port::timer_cancel(send_timer);
  if (kludge_delay > 0) port::taskDelay(kludge_delay);
  return sent;
}

void vhttpProcess() {
  const std::optional<HttpRequest> request = receive_request();
  if (!request) return;
  const HttpAnswer answer = answer_http_request(*request);
  if (vhttpWriteSock(base::as_bytes(answer.head))) vhttpWriteSock(answer.body);
}

/// Returns what went wrong, or null.
const char* start_listening() {
  http_fd = port::socket(port::SocketType::tcp);
  if (http_fd == port::SocketId::none) return "HTTP: Can't get server socket\n";
  if (port::setsockopt(http_fd, port::SocketOption::receive_buffer, kReceiveBuffer) != port::OK) {
    return "HTTP: SETSOCKOPT error\n";
  }
  if (port::bind(http_fd, {{}, kPort}) != port::OK) return "HTTP: Can't bind server socket\n";
  if (port::listen(http_fd, kBacklog) != port::OK) return "HTTP: listen error\n";
  return nullptr;
}

/// Returns what went wrong, or null.
const char* serve_one_client() {
  if (port::select(http_fd, port::WAIT_FOREVER) == port::ERROR) return "HTTP: Select failed ...\n";
  client = port::accept(http_fd);
  if (client == port::SocketId::none) return "HTTP : Accept failed ...\n";
  vhttpProcess();
  port::close(client);
  return nullptr;
}

void _httpd_Task() {
  // An earlier task that was deleted has left these open.
  port::close(client);
  port::close(http_fd);
  if (const char* const failure = start_listening()) {
    port::console_write(failure);
    port::close(http_fd);
    return;
  }
  for (;;) {
    if (const char* const failure = serve_one_client()) {
      port::console_write(failure);
      port::taskDelay(port::ms_to_ticks(kRetryMs));
    }
  }
}

int vxhttp() {
  if (port::taskNameToId(kTaskName) != port::TaskId::none) {
    port::printf("GW_HTTPD : Already initialized\n");
    return port::ERROR;
  }
  if (send_timer == port::TimerId::none) {
    send_timer = port::timer_create([](std::uintptr_t /*unused*/) { port::close(client); });
  }
  if (port::taskSpawn(kTaskName, kPriority, kStackSize, _httpd_Task) == port::TaskId::none) {
    port::printf("Can not create GW_HTTPD task.\n");
    return port::ERROR;
  }
  return port::OK;
}

}  // namespace

SHELL_ROUTINE(vxhttp);
SHELL_VARIABLE(kludge_delay);

}  // namespace orv
