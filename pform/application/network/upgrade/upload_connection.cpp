// The auto-upload server's sockets: one listener, one client, and lines from that client.
#include "pform/application/network/upgrade/upload_connection.h"

#include <utility>

#include "port/console.h"
#include "port/socket.h"
#include "port/task.h"

namespace orv {

SpyKey upld_spy_key = 0;

namespace {

constexpr std::uint16_t kUploadPort = 7400;
constexpr int kBacklog = 1;

constexpr const char* kGuardTask = "wait_response";
constexpr int kGuardPriority = 1;
constexpr std::size_t kGuardStack = 8000;
constexpr int kPatienceMs = 30'000;

port::SocketId UpldRecv = port::SocketId::none;
port::SocketId UpldNewFd = port::SocketId::none;

void close_client() {
  if (UpldNewFd == port::SocketId::none) return;
  send_to_client("\n");
  port::close(std::exchange(UpldNewFd, port::SocketId::none));
}

bool socket_call_failed(const char* call) {
  Xspy(upld_spy_key, SPY_MINOR, "UPLD: %s (openTcpRecvSocket) Error: %d", call,
       static_cast<int>(port::errnoGet()));
  return false;
}

bool openTcpRecvSocket() {
  UpldRecv = port::socket(port::SocketType::tcp);
  if (UpldRecv == port::SocketId::none) {
    Xspy(upld_spy_key, SPY_MINOR, "UPLD: socket (openTcpRecvSocket) FAILED");
    return false;
  }
  if (port::bind(UpldRecv, {.port = kUploadPort}) == port::ERROR) return socket_call_failed("bind");
  if (port::listen(UpldRecv, kBacklog) == port::ERROR) return socket_call_failed("listen");
  return true;
}

/// Closing the connection makes the server's pending read fail.
void wait_response() {
  port::taskDelay(port::ms_to_ticks(kPatienceMs));
  close_client();
}

bool start_wait_response() {
  if (port::taskSpawn(kGuardTask, kGuardPriority, kGuardStack, wait_response) !=
      port::TaskId::none) {
    return true;
  }
  port::printf("[TASKMSG]UPLD: Can not create wait_response task.\n");
  return false;
}

void stop_wait_response() {
  port::taskDelete(port::taskNameToId(kGuardTask));
}

std::optional<UploadLine> read_line() {
  UploadLine line;
  std::uint8_t byte = 0;
  while (port::recv(UpldNewFd, {&byte, 1}) > 0) {
    if (byte >= ' ' && byte <= '~') {
      line.push_back(static_cast<char>(byte));
    } else if ((byte == '\n' || byte == '\r' || byte == '\0') && !line.empty()) {
      return line;
    }
  }
  return std::nullopt;
}

void trace_line(const UploadLine& line, LineTrace trace) {
  UploadLine shown;
  for (const char c : line.view()) shown.push_back(trace == LineTrace::masked ? '*' : c);
  Xspy(upld_spy_key, SPY_EVENT, "UPLD: Received String[%02zu] = '%s'", shown.size(), shown.c_str());
}

}  // namespace

bool upldSocketInit() {
  close_client();
  if (UpldRecv != port::SocketId::none) port::close(UpldRecv);
  return openTcpRecvSocket();
}

bool accept_upload_client() {
  close_client();
  UpldNewFd = port::accept(UpldRecv);
  return UpldNewFd != port::SocketId::none;
}

bool send_to_client(std::string_view text) {
  return port::send(UpldNewFd, base::as_bytes(text)) != port::ERROR;
}

std::optional<UploadLine> getString_from_client(LineTrace trace) {
  if (!start_wait_response()) return std::nullopt;
  const std::optional<UploadLine> line = read_line();
  stop_wait_response();

  if (line) {
    trace_line(*line, trace);
  } else {
    port::printf("error in read from fd\n");
  }
  return line;
}

}  // namespace orv
