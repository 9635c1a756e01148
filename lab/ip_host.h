// A small IPv4 host for the lab's servers to stand on: ARP, echo and UDP.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/address.h"
#include "lab/lan.h"
#include "lab/packet.h"

namespace lab {

/// Every address is a neighbour to it: it has no mask and no routes.
class IpHost {
 public:
  /// Its Ethernet address is 02:00 followed by `address`. With `vlan` it tags what it sends and
  /// hears only that VLAN; without, it hears only frames that are untagged or of VLAN 0.
  IpHost(Lan& lan, base::Ipv4Address address, std::optional<VlanTag> vlan = std::nullopt);

  [[nodiscard]] base::Ipv4Address address() const { return address_; }
  [[nodiscard]] base::MacAddress mac() const { return mac_; }
  /// For timers, and the time.
  [[nodiscard]] Agenda& agenda() const { return agenda_; }

  /// A host that is switched off hears nothing and sends nothing.
  void set_running(bool running) { running_ = running; }

  /// Sends one echo request.
  void ping(base::Ipv4Address target, std::size_t data_bytes = 56);
  /// How many have been answered, with the right data.
  [[nodiscard]] int echo_replies() const { return echo_replies_; }

 private:
  friend class TcpClient;
  friend class UdpSocket;

  void receive(base::Bytes frame);
  void receive_arp(const Arp& arp);
  void receive_icmp(const IpPacket& packet);
  void receive_udp(const Datagram& datagram);
  void learn(base::Ipv4Address address, base::MacAddress mac);
  void send_to_neighbour(base::Ipv4Address neighbour, Frame frame);
  void transmit(const Frame& frame);
  [[nodiscard]] EthernetHeader header_to(base::MacAddress destination) const;

  Agenda& agenda_;
  base::Ipv4Address address_;
  base::MacAddress mac_;
  std::optional<VlanTag> vlan_;
  bool running_ = true;
  int echo_replies_ = 0;
  unsigned ports_given_ = 0;
  std::map<std::uint16_t, class UdpSocket*> sockets_;
  std::set<class TcpClient*> tcp_clients_;
  std::map<base::Ipv4Address, base::MacAddress> neighbours_;
  /// The latest frames for each neighbour that has yet to answer ARP.
  std::map<base::Ipv4Address, std::vector<Frame>> unresolved_;
  Plug plug_;
};

/// A UDP port of a host, which must outlive it. It hears broadcasts too.
class UdpSocket {
 public:
  /// The payload is valid during the call only. The receiver may destroy the socket.
  using Receiver = std::function<void(const Datagram&)>;

  /// Port 0 takes a free one. Throws `std::runtime_error` for a port that is taken.
  UdpSocket(IpHost& host, std::uint16_t port, Receiver receiver);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  [[nodiscard]] base::Endpoint local() const { return {host_.address(), port_}; }

  void send(base::Endpoint to, base::Bytes payload);
  /// Without asking ARP, for a peer that does not yet own its address.
  void send(base::MacAddress mac, base::Endpoint to, base::Bytes payload);

 private:
  friend class IpHost;

  IpHost& host_;
  std::uint16_t port_;
  Receiver receiver_;
};

}  // namespace lab
