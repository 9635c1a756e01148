// The lab's TFTP server (RFC 1350): it hands out files that it keeps in memory, and takes none.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/ip_host.h"

namespace lab {

class TftpServer {
 public:
  /// Takes the host's port 69.
  explicit TftpServer(IpHost& host);
  ~TftpServer();
  TftpServer(const TftpServer&) = delete;
  TftpServer& operator=(const TftpServer&) = delete;

  /// Adds or replaces a file. A request must name it exactly.
  void put(const std::string& name, base::Bytes content);
  void put(const std::string& name, std::string_view text) { put(name, base::as_bytes(text)); }
  void remove(const std::string& name) { files_.erase(name); }

  /// From now on, sends an error in place of this block of any file.
  void break_off_at(std::optional<std::size_t> block) { break_off_at_ = block; }

  /// The names that were asked for, in order. A request that is only repeated counts once.
  [[nodiscard]] const std::vector<std::string>& requests() const { return requests_; }

 private:
  class Transfer;

  void receive(const Datagram& datagram);

  IpHost& host_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::optional<std::size_t> break_off_at_;
  std::vector<std::string> requests_;
  std::list<Transfer> transfers_;
  UdpSocket socket_;
};

}  // namespace lab
