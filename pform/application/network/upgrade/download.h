// Fetching a whole file over TFTP, for the upgrade.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/bytes.h"
#include "port/tftp.h"

namespace orv {

/// Fills a buffer that it does not own, a read at a time. Ending it ends the transfer.
class Download {
 public:
  explicit Download(base::MutableBytes buffer) : writer_(buffer) {}

  /// False when the server is no dotted address, the path is too long, or there is no route.
  [[nodiscard]] bool start(std::string_view server, std::string_view path);

  /// Waits for more of the file. False at its end, and when the transfer failed or overflowed.
  [[nodiscard]] bool read_more();

  [[nodiscard]] base::Bytes bytes() const { return writer_.written(); }
  /// Whether the file is larger than the buffer.
  [[nodiscard]] bool overflowed() const { return !writer_.ok(); }
  /// Whether the server sent an error or fell silent.
  [[nodiscard]] bool failed() const { return !transfer_.error().empty(); }

 private:
  base::ByteWriter writer_;
  port::TftpTransfer transfer_;
};

}  // namespace orv
