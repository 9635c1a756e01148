// A time limit that holds across several waits.
#pragma once

#include <algorithm>
#include <chrono>

#include "port/socket.h"

namespace host::net {

class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds limit) : ticks_(port::ms_to_ticks(limit.count())) {}

  /// Waits until the socket is readable. False once the time is up, even if it is.
  [[nodiscard]] bool await(port::SocketId socket) const {
    const port::Ticks left = ticks_ - static_cast<port::Ticks>(port::tickGet() - began_);
    return left > 0 && port::select(socket, left) == 1;
  }

 private:
  std::uint32_t began_ = port::tickGet();
  port::Ticks ticks_;
};

}  // namespace host::net
