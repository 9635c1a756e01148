// The FTP client (RFC 959).
#include "port/ftp.h"

#include <optional>
#include <string>

#include "host/net/clients/deadline.h"
#include "host/net/net_task.h"

namespace port {
namespace {

using host::net::Deadline;
using host::net::fail;

constexpr std::uint16_t kServerPort = 21;
constexpr std::chrono::seconds kPatience{30};
constexpr std::size_t kCodeSize = 3;

using Line = base::FixedText<255>;

/// The first digit of a reply.
enum class Outcome : char { none = 0, begun = '1', complete = '2', wants_more = '3' };

Outcome outcome_of(const Line& reply) {
  return static_cast<Outcome>(*reply.c_str());
}

std::optional<Line> read_line(SocketId control, const Deadline& deadline) {
  Line line;
  std::uint8_t byte = 0;
  while (deadline.await(control) && recv(control, {&byte, 1}) == 1) {
    if (byte == '\n') return line;
    line.push_back(static_cast<char>(byte));
  }
  return std::nullopt;
}

/// The last line of the next reply; empty when none comes.
Line read_reply(SocketId control) {
  const Deadline deadline(kPatience);
  std::optional<Line> line = read_line(control, deadline);
  if (line && line->size() > kCodeSize && line->view()[kCodeSize] == '-') {
    Line last_begins = line->view().substr(0, kCodeSize);
    last_begins.push_back(' ');
    while (line && !line->view().starts_with(last_begins)) line = read_line(control, deadline);
  }
  return line.value_or(Line{});
}

Line ask(SocketId control, std::string_view command, std::string_view argument = {}) {
  std::string line(command);
  if (!argument.empty()) line.append(" ").append(argument);
  // A line end in a name would let whoever chose the name give commands.
  if (line.find_first_of("\r\n") != std::string::npos) return {};
  line += "\r\n";
  return send(control, base::as_bytes(line)) == ERROR ? Line{} : read_reply(control);
}

bool completes(SocketId control, std::string_view command, std::string_view argument = {}) {
  return outcome_of(ask(control, command, argument)) == Outcome::complete;
}

bool log_in(SocketId control, const FtpRequest& request) {
  if (outcome_of(read_reply(control)) != Outcome::complete) return false;
  const Outcome user = outcome_of(ask(control, "USER", request.user));
  return user == Outcome::complete ||
         (user == Outcome::wants_more && completes(control, "PASS", request.password));
}

/// The port in "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)". The address is not used: a server
/// has no business sending its client to another host.
std::optional<std::uint16_t> passive_port(std::string_view reply) {
  if (!reply.starts_with("227") || std::ranges::count(reply, ',') != 5) return std::nullopt;
  for (int field = 0; field < 4; ++field) base::take_field(reply, ',');
  const auto high = base::leading_number<std::uint8_t>(base::take_field(reply, ','));
  return high << 8U | base::leading_number<std::uint8_t>(reply);
}

bool open_connection(ScopedSocket& connection, base::Endpoint peer) {
  connection.reset(socket(SocketType::tcp));
  return connect(connection, peer) == OK;
}

bool begin_transfer(const FtpRequest& request, FtpTransfer& transfer) {
  if (!open_connection(transfer.control, {request.server, kServerPort})) return false;
  const SocketId control = transfer.control;
  if (!log_in(control, request) || !completes(control, "TYPE", "I")) return false;
  if (!request.directory.empty() && !completes(control, "CWD", request.directory)) return false;
  const auto data_port = passive_port(ask(control, "PASV"));
  return data_port && open_connection(transfer.data, {request.server, *data_port}) &&
         outcome_of(ask(control, request.command, request.argument)) == Outcome::begun;
}

}  // namespace

int ftpXfer(const FtpRequest& request, FtpTransfer& transfer) {
  if (begin_transfer(request, transfer)) return OK;
  transfer.data.reset();
  transfer.control.reset();
  return fail(Errno::connection_lost);
}

int ftpRead(FtpTransfer& transfer, base::MutableBytes buffer) {
  if (!Deadline(kPatience).await(transfer.data)) return fail(Errno::timeout);
  return recv(transfer.data, buffer);
}

int ftpQuit(FtpTransfer& transfer) {
  transfer.data.reset();
  const bool complete = outcome_of(read_reply(transfer.control)) == Outcome::complete;
  ask(transfer.control, "QUIT");
  transfer.control.reset();
  return complete ? OK : fail(Errno::connection_lost);
}

}  // namespace port
