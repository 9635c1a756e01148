// The lab's DHCP server, which can also tell a telephone where its call server is.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "lab/dhcp_message.h"
#include "lab/ip_host.h"

namespace lab {

struct DhcpServerSetup {
  /// The pool. A client keeps its address for as long as the pool holds it.
  base::Ipv4Address first{192, 168, 100, 100};
  std::uint32_t pool_size = 150;
  base::Ipv4Address mask{255, 255, 255, 0};
  std::vector<base::Ipv4Address> routers;
  std::vector<base::Ipv4Address> dns_servers;
  std::uint32_t lease_seconds = 3600;
  /// Plug-and-play: every reply carries the vendor's tag, and this address as option 128.
  std::optional<base::Ipv4Address> call_server;
  /// Sees each reply before it is sent, and may change it. False keeps it back.
  std::function<bool(DhcpMessage& reply)> amend;
  /// The same for the reply's bytes.
  std::function<void(DhcpMessage::Value& bytes)> damage;
};

/// It answers as RFC 2131 has it: to the client's own address where it can, and a NAK to all.
class DhcpServer {
 public:
  struct Heard {
    Time at;
    bool broadcast;
    DhcpMessage message;
  };

  explicit DhcpServer(IpHost& host, DhcpServerSetup setup = {});

  /// Read at each request.
  [[nodiscard]] DhcpServerSetup& setup() { return setup_; }
  /// Every request so far.
  [[nodiscard]] std::vector<Heard>& heard() { return heard_; }
  /// How many ACKs it has sent.
  [[nodiscard]] int leases_granted() const { return leases_granted_; }

 private:
  void receive(const Datagram& datagram);
  std::optional<DhcpMessage> answer(const DhcpMessage& request);
  [[nodiscard]] DhcpMessage reply_to(const DhcpMessage& request, DhcpMessage::Type type) const;
  [[nodiscard]] DhcpMessage grant(const DhcpMessage& request, DhcpMessage::Type type,
                                  base::Ipv4Address address) const;
  std::optional<base::Ipv4Address> address_for(base::MacAddress client, base::Ipv4Address wish);
  void send(const DhcpMessage& request, const DhcpMessage& reply);

  IpHost& host_;
  DhcpServerSetup setup_;
  std::map<base::Ipv4Address, base::MacAddress> holders_;
  std::vector<Heard> heard_;
  int leases_granted_ = 0;
  UdpSocket socket_;
};

}  // namespace lab
