// Answering ARP and echo requests, finding neighbours, and handing datagrams to their sockets.
#include "lab/ip_host.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "lab/tcp_client.h"

namespace lab {
namespace {

// Frames from the plug enter at `receive`, which drops those for another VLAN or Ethernet address
// and hands the rest to ARP, UDP, ICMP or TCP handling. IP traffic out goes through
// `send_to_neighbour`, unless the peer's Ethernet address is already at hand. Frames for an
// unknown neighbour wait in `unresolved_` until `learn` hears of it, from ARP or from a UDP
// datagram. All that leaves passes `transmit`, which is silent while the host is off. Sockets
// enter themselves in the host's table by port and leave it when destroyed.
constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kEchoRequest = 8;
/// Type, code and checksum. The identifier and the number count as data here.
constexpr std::size_t kIcmpHeader = 4;
// The low 14 bits are zero, so a counter can be ORed in: 0 gives 49152, 1 gives 49153, and 16384
// comes round to 49152 again.
constexpr std::uint16_t kFirstFreePort = 49152;
constexpr std::size_t kMostUnresolved = 16;

Frame echo_message(std::uint8_t type, base::Bytes data) {
  Frame message(kIcmpHeader + data.size());
  base::ByteWriter writer(message);
  base::ByteWriter checksum(writer.u8(type).u8(0).reserve(2));
  writer.bytes(data);
  // The checksum goes in last. It covers the whole message, in which its own field must still be
  // zero, as the new vector left it.
  checksum.be16(internet_checksum(message));
  return message;
}

// Counts 0, 1, 2 and so on, going from 255 back to 0. `receive_icmp` makes the same pattern again
// to check a reply, so nothing need be remembered about a ping.
Frame counting_bytes(std::size_t count) {
  Frame bytes(count);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

// Untagged and VLAN 0 both give 0, so `receive` treats them alike.
std::uint16_t id_of(const std::optional<VlanTag>& tag) {
  return tag ? tag->id : 0;
}

}  // namespace

IpHost::IpHost(Lan& lan, base::Ipv4Address address, std::optional<VlanTag> vlan)
    : agenda_(lan.agenda()),
      address_(address),
      mac_{{0x02, 0x00, address.octet(0), address.octet(1), address.octet(2), address.octet(3)}},
      vlan_(vlan),
      plug_(lan, [this](base::Bytes frame) { receive(frame); }) {}

void IpHost::ping(base::Ipv4Address target, std::size_t data_bytes) {
  // The 4 extra bytes fill the place of the identifier and the number. The default of 56 so makes
  // a message of 4 + 4 + 56 = 64 bytes.
  const Frame request = echo_message(kEchoRequest, counting_bytes(4 + data_bytes));
  send_to_neighbour(target,
                    to_frame(IpPacket{header_to({}), address_, target, kProtocolIcmp, request}));
}

void IpHost::receive(base::Bytes frame) {
  const auto outer = read_ethernet(frame);
  if (!running_ || !outer || id_of(outer->ethernet.vlan) != id_of(vlan_)) return;
  if (outer->ethernet.destination != mac_ && !outer->ethernet.destination.is_group()) return;
  if (const auto datagram = read_udp(frame)) return receive_udp(*datagram);
  if (const auto arp = read_arp(frame)) return receive_arp(*arp);
  const auto packet = read_ip(frame);
  if (packet && packet->protocol == kProtocolIcmp) receive_icmp(*packet);
  if (packet && packet->protocol == kProtocolTcp) {
    // Each client is handed every TCP packet; neither address nor port is checked here.
    for (TcpClient* const client : tcp_clients_) client->receive(*packet);
  }
}

void IpHost::receive_arp(const Arp& arp) {
  // Any ARP frame teaches, a request for another host included. A reply needs no more than this,
  // since `learn` also sends what was waiting for it.
  learn(arp.sender, arp.sender_mac);
  if (arp.operation != Arp::Operation::request || arp.target != address_) return;
  transmit(to_frame(Arp{header_to(arp.sender_mac), Arp::Operation::reply, mac_, address_,
                        arp.sender_mac, arp.sender}));
}

void IpHost::receive_icmp(const IpPacket& packet) {
  base::ByteReader reader(packet.payload);
  const std::uint8_t type = reader.u8();
  const base::Bytes data = reader.seek(kIcmpHeader).rest();
  // Summed with its checksum field included, an intact message gives 0. Pings to a broadcast
  // address go unanswered, because `to` must be the host's own.
  if (!reader.ok() || packet.to != address_ || internet_checksum(packet.payload) != 0) return;
  if (type == kEchoReply && std::ranges::equal(data, counting_bytes(data.size()))) ++echo_replies_;
  if (type != kEchoRequest) return;
  // The data goes back unchanged, with the identifier and number in it, straight to the Ethernet
  // address that asked.
  transmit(to_frame(IpPacket{header_to(packet.ethernet.source), address_, packet.from,
                             kProtocolIcmp, echo_message(kEchoReply, data)}));
}

void IpHost::receive_udp(const Datagram& datagram) {
  // Another IP address is accepted only in a group frame, as when a broadcast reaches a host under
  // 255.255.255.255.
  if (datagram.to.address != address_ && !datagram.ethernet.destination.is_group()) return;
  learn(datagram.from.address, datagram.ethernet.source);
  const auto socket = sockets_.find(datagram.to.port);
  if (socket == sockets_.end()) return;
  // A copy is called, because the receiver may destroy its socket, and the member function with
  // it.
  const UdpSocket::Receiver receiver = socket->second->receiver_;
  if (receiver) receiver(datagram);
}

void IpHost::learn(base::Ipv4Address address, base::MacAddress mac) {
  if (address.is_any()) return;
  neighbours_[address] = mac;
  // The address is stored first, or the frames would only queue again. Taking the queue out of the
  // map leaves the loop with frames that nothing else can touch. They go oldest first.
  auto waiting = unresolved_.extract(address);
  if (!waiting) return;
  for (Frame& frame : waiting.mapped()) send_to_neighbour(address, std::move(frame));
}

void IpHost::send_to_neighbour(base::Ipv4Address neighbour, Frame frame) {
  if (!running_) return;
  if (const auto known = neighbours_.find(neighbour); known != neighbours_.end()) {
    // The destination is the first field of an Ethernet frame, so this fills in the address that
    // was left empty when the frame was built.
    base::ByteWriter(frame).bytes(known->second.bytes);
    return transmit(frame);
  }
  auto& waiting = unresolved_[neighbour];
  waiting.push_back(std::move(frame));
  // The 17th waiting frame pushes out the oldest.
  if (waiting.size() > kMostUnresolved) waiting.erase(waiting.begin());
  // Each queued frame asks again. No timer does, so after a lost request the next one goes out
  // with the next frame.
  transmit(to_frame(Arp{header_to(base::MacAddress::broadcast()),
                        Arp::Operation::request,
                        mac_,
                        address_,
                        {},
                        neighbour}));
}

void IpHost::transmit(const Frame& frame) {
  if (running_) plug_.send(frame);
}

EthernetHeader IpHost::header_to(base::MacAddress destination) const {
  return {destination, mac_, vlan_};
}

UdpSocket::UdpSocket(IpHost& host, std::uint16_t port, Receiver receiver)
    : host_(host), port_(port), receiver_(std::move(receiver)) {
  // Free ports go round, so that a new exchange does not hear the stragglers of an old one.
  while (port == 0 && (port_ == 0 || host_.sockets_.contains(port_))) {
    port_ = static_cast<std::uint16_t>(kFirstFreePort | host_.ports_given_++);
  }
  // A throw here means that the destructor does not run, so the entry of the socket that holds the
  // port stays.
  if (!host_.sockets_.emplace(port_, this).second) {
    throw std::runtime_error("UDP port " + std::to_string(port_) + " is taken");
  }
}

UdpSocket::~UdpSocket() {
  host_.sockets_.erase(port_);
}

void UdpSocket::send(base::Endpoint to, base::Bytes payload) {
  // No host would answer ARP for 255.255.255.255. A subnet's broadcast address gets no such
  // treatment, as the host knows no mask.
  if (to.address == base::Ipv4Address::broadcast()) {
    return send(base::MacAddress::broadcast(), to, payload);
  }
  host_.send_to_neighbour(to.address,
                          to_frame(Datagram{host_.header_to({}), local(), to, payload}));
}

void UdpSocket::send(base::MacAddress mac, base::Endpoint to, base::Bytes payload) {
  host_.transmit(to_frame(Datagram{host_.header_to(mac), local(), to, payload}));
}

}  // namespace lab
