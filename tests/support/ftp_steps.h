// An FTP server's control connection, played a step at a time by a test.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "lab/lab.h"
#include "lab/tcp_client.h"

namespace tests {

/// Waits for the telephone's next command on `control`, which must be `expected`, and answers it.
inline bool ftp_asked(lab::Lab& lab, lab::TcpClient& control, const std::string& expected,
                      const std::string& answer) {
  using namespace std::chrono_literals;
  std::string& received = control.received();
  if (!lab.run_until([&] { return received.find("\r\n") != std::string::npos; }, 5s)) {
    ADD_FAILURE() << "no " << expected;
    return false;
  }
  const std::string command = received.substr(0, received.find("\r\n"));
  received.erase(0, command.size() + 2);
  EXPECT_EQ(command, expected);
  control.send(answer);
  return command == expected;
}

}  // namespace tests
