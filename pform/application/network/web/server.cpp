// The web server's task, which serves one connection at a time. The shell's `vxhttp` starts it.
#include <algorithm>
#include <cstdint>
#include <utility>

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
/// The whole time that a client has to send its request, and to take each part of the answer.
constexpr int kPatienceMs = 10'000;
constexpr int kRetryMs = 100;
/// A wrong login is answered this much later, so that passwords cannot be guessed at speed. The
/// guesser's connection waits aside, and the server goes on with other clients meanwhile.
constexpr int kWrongLoginDelayMs = 1000;
/// When this many wrong logins wait for their answers, the next waits for the oldest to go.
constexpr std::size_t kMostWrongLogins = 8;

port::SocketId http_fd = port::SocketId::none;
port::SocketId client = port::SocketId::none;
port::TimerId send_timer = port::TimerId::none;
std::array<std::uint8_t, kLongestHttpHead + kLongestHttpBody> received;

/// Ticks to wait after each write.
port::Ticks kludge_delay = 0;

/// A wrong login whose answer is held back. A free entry has no client.
struct HeldRefusal {
  port::SocketId client = port::SocketId::none;
  std::uint32_t due = 0;
  HttpAnswer answer;
};
std::array<HeldRefusal, kMostWrongLogins> held_refusals;

/// Ticks from now until `tick`; 0 once it has passed. The tick counter wraps.
port::Ticks ticks_until(std::uint32_t tick) {
  return std::max(static_cast<port::Ticks>(static_cast<std::int32_t>(tick - port::tickGet())), 0);
}

/// Nothing when the client leaves, or has not sent the whole request in time.
std::optional<HttpRequest> receive_request() {
  const std::uint32_t deadline = port::tickGet() + port::ms_to_ticks(kPatienceMs);
  std::size_t size = 0;
  for (;;) {
    const port::Ticks patience = ticks_until(deadline);
    if (patience == 0 || port::select(client, patience) <= 0) return std::nullopt;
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

/// Answers the client, and closes its connection.
void send_answer(port::SocketId to, const HttpAnswer& answer) {
  client = to;
  if (vhttpWriteSock(base::as_bytes(answer.head))) vhttpWriteSock(answer.body);
  port::close(std::exchange(client, port::SocketId::none));
}

void send_held_refusal(HeldRefusal& held) {
  send_answer(std::exchange(held.client, port::SocketId::none), held.answer);
}

void send_refusals_due() {
  for (HeldRefusal& held : held_refusals) {
    if (held.client != port::SocketId::none && ticks_until(held.due) == 0) send_held_refusal(held);
  }
}

/// How long the server may wait for a client before a held answer is due.
port::Ticks patience_for_held_refusals() {
  port::Ticks patience = port::WAIT_FOREVER;
  for (const HeldRefusal& held : held_refusals) {
    if (held.client == port::SocketId::none) continue;
    const port::Ticks wait = ticks_until(held.due);
    patience = patience == port::WAIT_FOREVER ? wait : std::min(patience, wait);
  }
  return patience;
}

/// Takes over the client's connection, to answer it later.
void hold_refusal(const HttpAnswer& answer) {
  const port::SocketId guesser = std::exchange(client, port::SocketId::none);
  const auto is_free = [](const HeldRefusal& held) { return held.client == port::SocketId::none; };
  auto* slot = std::ranges::find_if(held_refusals, is_free);
  if (slot == held_refusals.end()) {
    slot = std::ranges::min_element(held_refusals, {}, [](const HeldRefusal& held) {
      return static_cast<std::int32_t>(held.due - port::tickGet());
    });
    port::taskDelay(ticks_until(slot->due));
    send_held_refusal(*slot);
  }
  *slot = {guesser, port::tickGet() + port::ms_to_ticks(kWrongLoginDelayMs), answer};
}

void vhttpProcess() {
  const std::optional<HttpRequest> request = receive_request();
  if (!request) return;
  const HttpAnswer answer = answer_http_request(*request);
  if (answer.refuses_login) return hold_refusal(answer);
  send_answer(client, answer);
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
  const int ready = port::select(http_fd, patience_for_held_refusals());
  send_refusals_due();
  if (ready == port::ERROR) return "HTTP: Select failed ...\n";
  if (ready == 0) return nullptr;
  client = port::accept(http_fd);
  if (client == port::SocketId::none) return "HTTP : Accept failed ...\n";
  vhttpProcess();
  port::close(std::exchange(client, port::SocketId::none));
  return nullptr;
}

void _httpd_Task() {
  // An earlier task that was deleted has left these open.
  port::close(client);
  port::close(http_fd);
  for (HeldRefusal& held : held_refusals) {
    port::close(std::exchange(held.client, port::SocketId::none));
  }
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
