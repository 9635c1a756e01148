// The FTP client. It works in the calling task, and gives a silent server up after 30 s.
#pragma once

#include <string_view>

#include "port/socket.h"

namespace port {

struct FtpRequest {
  base::Ipv4Address server;
  std::string_view user;
  std::string_view password;
  /// Empty to stay where the login leads.
  std::string_view directory;
  /// "RETR", "LIST" or "STOR", and what it applies to. What is to be stored is sent on `data`.
  std::string_view command;
  std::string_view argument;
};

struct FtpTransfer {
  ScopedSocket control;
  ScopedSocket data;
};

/// Logs in and starts a binary transfer in passive mode. A text with a line end in it is refused.
int ftpXfer(const FtpRequest& request, FtpTransfer& transfer);

/// Returns the number of bytes stored, 0 at the end of the data, or ERROR.
int ftpRead(FtpTransfer& transfer, base::MutableBytes buffer);

/// Ends the session with "QUIT". Returns OK when the server called the transfer complete.
int ftpQuit(FtpTransfer& transfer);

}  // namespace port
