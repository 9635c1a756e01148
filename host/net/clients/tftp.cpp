// The TFTP client (RFC 1350).
#include "port/tftp.h"

#include "host/net/clients/deadline.h"
#include "host/net/net_task.h"

namespace port {
namespace {

constexpr std::uint16_t kServerPort = 69;
constexpr std::chrono::seconds kRepeatAfter{5};
constexpr int kTries = 5;
constexpr std::size_t kHeaderSize = 4;

enum Opcode : std::uint16_t { kReadRequest = 1, kData = 3, kAcknowledge = 4, kError = 5 };
enum ErrorCode : std::uint16_t { kNotDefined = 0, kUnknownTransfer = 5 };

void send_error(SocketId socket, base::Endpoint to, ErrorCode code, std::string_view text) {
  std::array<std::uint8_t, 64> packet{};
  base::ByteWriter out(packet);
  out.be16(kError).be16(code).text(text).u8(0);
  sendto(socket, out.written(), to);
}

}  // namespace

int tftpXfer(base::Ipv4Address server, std::string_view file, TftpTransfer& transfer) {
  base::ByteWriter out(transfer.sent_);
  out.be16(kReadRequest).text(file).u8(0).text("octet").u8(0);
  transfer.sent_size_ = out.size();
  transfer.server_ = {server, kServerPort};
  if (!out.ok() || file.empty() || file.find('\0') != std::string_view::npos) {
    transfer.error_ = "Unusable file name";
    return host::net::fail(Errno::invalid);
  }
  transfer.socket_.reset(socket(SocketType::udp));
  if (sendto(transfer.socket_, out.written(), transfer.server_) != ERROR) return OK;
  transfer.error_ = "Cannot reach the server";
  return ERROR;
}

TftpTransfer::~TftpTransfer() {
  if (blocks_received_ > 0 && !complete_ && error_.empty()) {
    send_error(socket_, server_, kNotDefined, "Transfer cancelled");
  }
}

int TftpTransfer::read(base::MutableBytes buffer) {
  if (unread_.empty() && !complete_ && error_.empty()) fetch_block();
  if (!error_.empty()) return ERROR;
  const std::size_t size = std::min(buffer.size(), unread_.size());
  std::ranges::copy(unread_.first(size), buffer.begin());
  unread_ = unread_.subspan(size);
  return static_cast<int>(size);
}

void TftpTransfer::fetch_block() {
  for (int tries = 0; tries < kTries; ++tries) {
    if (tries > 0) sendto(socket_, base::Bytes(sent_).first(sent_size_), server_);
    const host::net::Deadline deadline(kRepeatAfter);
    while (deadline.await(socket_)) {
      if (take_packet()) return;
    }
  }
  error_ = "Transfer timed out";
}

/// Returns true when the packet was the next block, or has ended the transfer.
bool TftpTransfer::take_packet() {
  // One byte more than a packet may have, to tell one that is too long.
  std::array<std::uint8_t, kHeaderSize + kBlockSize + 1> packet{};
  base::Endpoint from;
  const int size = recvfrom(socket_, packet, &from);
  if (size == ERROR || from.address != server_.address) return false;
  base::ByteReader in(base::Bytes(packet).first(static_cast<std::size_t>(size)));
  const std::uint16_t opcode = in.be16();
  const std::uint16_t number = in.be16();
  if (!in.ok()) return false;

  // The first block names the server's port. A repeated request may have started a second sender.
  if (blocks_received_ > 0 && from != server_) {
    if (opcode != kError) send_error(socket_, from, kUnknownTransfer, "Unknown transfer ID");
    return false;
  }
  if (opcode == kError) {
    error_ = base::FixedText<127>::format("Error code %u: ", number);
    error_.append(in.text(in.remaining()));
    return true;
  }
  if (opcode != kData || in.remaining() > kBlockSize) return false;
  if (number != static_cast<std::uint16_t>(blocks_received_ + 1)) {
    const bool repeated =
        blocks_received_ > 0 && number == static_cast<std::uint16_t>(blocks_received_);
    if (repeated) acknowledge();
    return false;
  }

  server_ = from;
  ++blocks_received_;
  unread_ = base::ByteWriter(block_).bytes(in.rest()).written();
  complete_ = unread_.size() < kBlockSize;
  acknowledge();
  return true;
}

void TftpTransfer::acknowledge() {
  base::ByteWriter out(sent_);
  out.be16(kAcknowledge).be16(static_cast<std::uint16_t>(blocks_received_));
  sent_size_ = out.size();
  sendto(socket_, out.written(), server_);
}

}  // namespace port
