// The client's socket, its retransmissions, and which replies it will look at.
#include "pform/application/network/dhcp/exchange.h"

#include "pform/application/core/main_mcb.h"
#include "pform/application/network/dhcp/client.h"
#include "pform/application/network/raw_frame.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/console.h"
#include "port/random.h"
#include "port/socket.h"

namespace orv::dhcp {
namespace {

constexpr std::uint32_t kShortestWait = 4;
constexpr std::uint32_t kLongestWait = 64;
constexpr int kHalfOfRand = 16384;
constexpr std::uint8_t kTimeToLive = 32;

port::SocketId client_socket = port::SocketId::none;
std::array<std::uint8_t, kLongestMessage> DhcpMsgRecv;

bool enable(port::SocketOption option) {
  if (port::setsockopt(client_socket, option, 1) == port::OK) return true;
  Xspy(spy_key, SPY_MAJOR, "DHCPC: setsockopt (openSendSocket) FAILED");
  return false;
}

bool openSendSocket(base::Ipv4Address address) {
  client_socket = port::socket(port::SocketType::udp);
  if (client_socket == port::SocketId::none) {
    Xspy(spy_key, SPY_MAJOR, "DHCPC: socket (openSendSocket) FAILED");
    return false;
  }
  if (!enable(port::SocketOption::broadcast)) return false;
  enable(port::SocketOption::reuse_address);
  if (port::bind(client_socket, {address, kClientPort}) == port::OK) return true;
  Xspy(spy_key, SPY_MAJOR, "DHCP bind (openSendSocket) Error: %d",
       static_cast<int>(port::errnoGet()));
  return false;
}

void close_socket() {
  if (client_socket != port::SocketId::none) port::close(client_socket);
  client_socket = port::SocketId::none;
}

bool is_plug_and_play(const Reply& reply) {
  const auto tag = reply.text(Option::tftp_server_name);
  if (!tag || !reply.address(Option::call_server)) {
    port::printf("DHCP:: Tftp server name or server IP Missed\n");
    return false;
  }
  if (*tag != kVendorTag) return false;
  port::printf("DHCP:: Tftp server name = %s Matched !!\n", kVendorTag.data());
  return true;
}

bool is_complete(const Reply& reply, Type type) {
  const int number = static_cast<int>(type);
  const auto server = reply.address(Option::server_identifier);
  if (type == Type::offer) {
    if (reply.number(Option::lease_time)) return true;
    Xspy(spy_key, SPY_EVENT, "DHCPC: No leasetime (msgType: %d) (parseDhcpMsg)", number);
    return false;
  }
  if (type == Type::ack) {
    if (server) return true;
    Xspy(spy_key, SPY_EVENT, "DHCPC: No server IP address (msgType: %d) (parseDhcpMsg)", number);
    return false;
  }
  if (server) {
    Xspy(spy_key, SPY_MINOR, "DHCPC: Illegal DHCP msg(msgType: %d) from %s", number,
         server->text().c_str());
  } else {
    Xspy(spy_key, SPY_MINOR, "DHCPC: Illegal DHCP msg(msgType: %d) from unknown", number);
  }
  return true;
}

std::optional<Reply> parseDhcpMsg(const Query& query, base::Bytes datagram) {
  const auto reply = Reply::to(query, datagram);
  if (!reply) return std::nullopt;
  if (const auto message = reply->text(Option::message)) {
    Xspy(spy_key, SPY_EVENT, "DHCPC: msg from the DHCP server: %s",
         base::FixedText<255>(*message).c_str());
  }
  if (app_get_pnp_enable() && !is_plug_and_play(*reply)) return std::nullopt;
  const auto type = reply->type();
  return type && is_complete(*reply, *type) ? reply : std::nullopt;
}

bool fits(const Reply& reply, Awaited awaited) {
  const auto type = reply.type();
  return awaited == Awaited::offer ? type == Type::offer : type == Type::ack || type == Type::nak;
}

}  // namespace

std::uint32_t BackOff::getNextTimeout() {
  seconds_ = seconds_ == 0 || seconds_ == kLongestWait ? kShortestWait : 2 * seconds_;
  return seconds_ - 1 + static_cast<std::uint32_t>(port::rand() / kHalfOfRand);
}

void dhcpMsgInit(base::Ipv4Address address) {
  close_socket();
  if (openSendSocket(address)) return;
  close_socket();
  port::printf("[DHCPC] openSendSocket() (FATAL) error !!!\n");
  Xspy(spy_key, SPY_FATAL, "DHCPC: SOCKET ERROR - REINIT TASK");
  XtDelete(nullptr);
}

void send_ifgateway(const Query& query) {
  std::array<std::uint8_t, kUdpFrameOverhead + sizeof query.bytes> ip_buf;
  const auto frame = build_udp_broadcast(
      {query.mac, {{}, kClientPort}, kServerPort, kTimeToLive, query.bytes}, ip_buf);
  if (!frame || !send_data(*frame)) Xspy(spy_key, SPY_MINOR, "DHCPC: Unable to find the interface");
}

bool send_to_server(const Query& query, base::Ipv4Address server) {
  return port::sendto(client_socket, query.bytes, {server, kServerPort}) != port::ERROR;
}

std::optional<Reply> rcvAndCheckDhcpMsg(const Query& query, Awaited awaited,
                                        std::uint32_t seconds) {
  const std::uint32_t began = port::tickGet();
  const auto whole_wait = static_cast<std::uint32_t>(sec_2_ticks(seconds));
  for (std::uint32_t spent = 0; spent < whole_wait; spent = port::tickGet() - began) {
    if (port::select(client_socket, static_cast<port::Ticks>(whole_wait - spent)) != 1) break;
    const int size = port::recvfrom(client_socket, DhcpMsgRecv);
    if (size == port::ERROR) break;
    const auto reply =
        parseDhcpMsg(query, std::span(DhcpMsgRecv).first(static_cast<std::size_t>(size)));
    if (reply && fits(*reply, awaited)) return reply;
  }
  return std::nullopt;
}

std::optional<Reply> waitChkReXmitMsg(const Query& query, Awaited awaited, int tries) {
  BackOff back_off;
  for (int attempt = 1;; ++attempt) {
    const auto reply = rcvAndCheckDhcpMsg(query, awaited, back_off.getNextTimeout());
    if (reply || attempt >= tries) return reply;
    Xspy(spy_key, SPY_EVENT, "DHCPC: Sending AGAIN");
    send_ifgateway(query);
  }
}

}  // namespace orv::dhcp
