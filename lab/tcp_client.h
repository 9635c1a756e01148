// A TCP connection from a host of the lab, for talking to a telephone's servers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lab/ip_host.h"

namespace lab {

/// It is just enough for a dialogue on a LAN that loses nothing: it never sends a segment again,
/// and takes no notice of the peer's window.
class TcpClient {
 public:
  /// Begins to connect. The host must outlive it.
  TcpClient(IpHost& host, base::Endpoint server);
  /// Waits for the first peer that connects to this port of the host, and then talks to it alone.
  TcpClient(IpHost& host, std::uint16_t port);
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  /// What is sent before the connection stands leaves when it does.
  void send(std::string_view text);
  void close();
  /// Drops the connection at once, as a peer that gives up does.
  void reset();

  /// All that has arrived. A test may clear it.
  [[nodiscard]] std::string& received() { return received_; }
  /// Whether the server has closed or reset the connection.
  [[nodiscard]] bool has_ended() const { return ended_; }
  [[nodiscard]] bool is_connected() const { return connected_; }

 private:
  friend class IpHost;

  void receive(const IpPacket& packet);
  void transmit(std::uint8_t flags, std::string_view data = {});

  IpHost& host_;
  base::Endpoint server_;
  std::uint16_t port_;
  std::uint32_t next_to_send_ = 0;
  std::uint32_t next_expected_ = 0;
  bool connected_ = false;
  bool listening_ = false;
  bool ended_ = false;
  std::string unsent_;
  std::string received_;
};

}  // namespace lab
