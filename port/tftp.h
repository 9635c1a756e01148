// The TFTP client. It works in the task that reads.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "port/socket.h"

namespace port {

/// One download in binary mode. Destroying it tells a server that is still sending to stop.
class TftpTransfer {
 public:
  static constexpr std::size_t kBlockSize = 512;

  TftpTransfer() = default;
  ~TftpTransfer();

  /// Waits for more of the file and stores at most one block of it. Returns the number of bytes, 0
  /// at the end of the file, and ERROR once the transfer has failed. A server that stays silent
  /// for 25 s has failed.
  int read(base::MutableBytes buffer);

  /// Why the transfer failed, in the server's words or the client's. Empty unless it has.
  [[nodiscard]] std::string_view error() const { return error_; }

 private:
  friend int tftpXfer(base::Ipv4Address, std::string_view, TftpTransfer&);

  void fetch_block();
  bool take_packet();
  void acknowledge();

  ScopedSocket socket_;
  base::Endpoint server_;
  /// The request, and later the last acknowledgement: what is sent again after a silence.
  std::array<std::uint8_t, kBlockSize> sent_{};
  std::size_t sent_size_ = 0;
  std::array<std::uint8_t, kBlockSize> block_{};
  base::Bytes unread_;
  std::uint32_t blocks_received_ = 0;
  bool complete_ = false;
  base::FixedText<127> error_;
};

/// Asks for a file, with a transfer that is new, and does not wait. Returns ERROR when the request
/// cannot be sent.
int tftpXfer(base::Ipv4Address server, std::string_view file, TftpTransfer& transfer);

}  // namespace port
