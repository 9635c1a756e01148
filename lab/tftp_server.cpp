// The lab's TFTP server (RFC 1350).
#include "lab/tftp_server.h"

#include <algorithm>
#include <array>

namespace lab {
namespace {

// Serves files from memory, for reading only. `receive` takes requests on the well-known port and
// adds a `Transfer` to the list for a file that it has. The transfer then sends one block at a
// time from a socket of its own and moves on when the client acknowledges it. Its timer repeats an
// unanswered block, and a timer at rest means that the transfer is over.
constexpr std::uint16_t kPort = 69;
constexpr std::size_t kBlockSize = 512;
constexpr Time kRepeatAfter{1000};
constexpr int kMostRepeats = 8;

enum Opcode : std::uint16_t { kRead = 1, kWrite = 2, kData = 3, kAcknowledge = 4, kError = 5 };
enum ErrorCode : std::uint16_t { kUndefined = 0, kNotFound = 1, kAccessViolation = 2 };

void send_error(UdpSocket& socket, base::Endpoint to, ErrorCode code, std::string_view text) {
  std::array<std::uint8_t, 64> packet{};
  socket.send(to, base::ByteWriter(packet).be16(kError).be16(code).text(text).u8(0).written());
}

}  // namespace

/// One file on its way to one client, from a port of its own.
class TftpServer::Transfer {
 public:
  Transfer(TftpServer& server, base::Endpoint client, std::vector<std::uint8_t> file)
      : server_(server),
        client_(client),
        file_(std::move(file)),
        socket_(server.host_, 0, [this](const Datagram& datagram) { receive(datagram); }),
        repeat_(server.host_.agenda(), [this] { send_block(); }) {
    send_block();
  }

  [[nodiscard]] bool is_over() const { return !repeat_.is_running(); }
  // While block 1 is unacknowledged, a request from the same client is taken for the first one
  // repeated.
  [[nodiscard]] bool awaits_first_answer_of(base::Endpoint client) const {
    return client == client_ && block_ == 1;
  }

 private:
  void send_block() {
    repeat_.stop();
    if (block_ == server_.break_off_at_)
      return send_error(socket_, client_, kUndefined, "Disk error");
    // The first sending finds 0 here and the eighth repeat 8; the call after that finds 9 and
    // gives up with the timer stopped.
    if (sent_++ > kMostRepeats) return;

    const base::Bytes rest = base::Bytes(file_).subspan((block_ - 1) * kBlockSize);
    std::array<std::uint8_t, 4 + kBlockSize> packet{};
    base::ByteWriter writer(packet);
    // The number wraps at 16 bits, block 65536 going out as 0, while `block_` itself goes on
    // counting.
    writer.be16(kData).be16(static_cast<std::uint16_t>(block_));
    socket_.send(client_, writer.bytes(rest.first(std::min(rest.size(), kBlockSize))).written());
    repeat_.start(kRepeatAfter);
  }

  void receive(const Datagram& datagram) {
    base::ByteReader reader(datagram.payload);
    const std::uint16_t opcode = reader.be16();
    const std::uint16_t block = reader.be16();
    if (datagram.from != client_ || !reader.ok() || is_over()) return;
    if (opcode == kError) return repeat_.stop();
    // Answering a repeated acknowledgement would send every later block twice.
    if (opcode != kAcknowledge || block != static_cast<std::uint16_t>(block_)) return;

    // A block that is not full ends the file. One of 1024 bytes goes on after block 2, as 1024 is
    // not more than 1024, and ends with an empty block 3.
    if (block_ * kBlockSize > file_.size()) return repeat_.stop();
    ++block_;
    sent_ = 0;
    send_block();
  }

  TftpServer& server_;
  base::Endpoint client_;
  std::vector<std::uint8_t> file_;
  std::size_t block_ = 1;
  int sent_ = 0;
  UdpSocket socket_;
  Timer repeat_;
};

TftpServer::TftpServer(IpHost& host)
    : host_(host), socket_(host, kPort, [this](const Datagram& datagram) { receive(datagram); }) {}

TftpServer::~TftpServer() = default;

void TftpServer::put(const std::string& name, base::Bytes content) {
  files_[name].assign(content.begin(), content.end());
}

void TftpServer::receive(const Datagram& datagram) {
  base::ByteReader reader(datagram.payload);
  const std::uint16_t opcode = reader.be16();
  const std::string name(reader.text(reader.remaining()));
  if (opcode == kWrite) return send_error(socket_, datagram.from, kAccessViolation, "Read only");
  if (opcode != kRead) return;

  // Cleared away here and not by the transfer, which would destroy itself inside its own callback.
  transfers_.remove_if([](const Transfer& transfer) { return transfer.is_over(); });
  const auto is_this_one = [&](const Transfer& transfer) {
    return transfer.awaits_first_answer_of(datagram.from);
  };
  if (std::ranges::any_of(transfers_, is_this_one)) return;

  requests_.push_back(name);
  const auto file = files_.find(name);
  if (file == files_.end()) return send_error(socket_, datagram.from, kNotFound, "File not found");
  // The transfer gets a copy, so `put` and `remove` do not touch one under way.
  transfers_.emplace_back(*this, datagram.from, file->second);
}

}  // namespace lab
