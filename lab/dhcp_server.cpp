// Offering, granting and refusing addresses.
#include "lab/dhcp_server.h"

namespace lab {
namespace {

using base::Ipv4Address;
using Type = DhcpMessage::Type;

constexpr std::uint16_t kServerPort = 67;
constexpr std::uint16_t kClientPort = 68;
constexpr std::string_view kPlugAndPlayTag = "VLM_ORV";

}  // namespace

// The socket's callback holds this object's address, so the server must stay where it was built.
DhcpServer::DhcpServer(IpHost& host, DhcpServerSetup setup)
    : host_(host),
      setup_(std::move(setup)),
      socket_(host, kServerPort, [this](const Datagram& datagram) { receive(datagram); }) {}

void DhcpServer::receive(const Datagram& datagram) {
  const auto request = DhcpMessage::read(datagram.payload);
  if (!request || request->is_reply) return;
  // Recorded before any decision, so requests that get no reply are kept too. The flag tells
  // whether it was sent to some address other than the server's own, such as a broadcast.
  heard_.push_back({host_.agenda().now(), datagram.to.address != host_.address(), *request});
  auto reply = answer(*request);
  // The hook may change the reply, or return false to hold it back. Acks are counted afterwards,
  // by the type it leaves.
  if (!reply || (setup_.amend && !setup_.amend(*reply))) return;
  if (reply->type() == Type::ack) ++leases_granted_;
  send(*request, *reply);
}

std::optional<DhcpMessage> DhcpServer::answer(const DhcpMessage& request) {
  // A client that renews names its address in ciaddr instead of the option.
  const Ipv4Address wish = request.address(DhcpMessage::kRequestedAddress).value_or(request.ciaddr);
  const bool is_for_another =
      request.address(DhcpMessage::kServer).value_or(host_.address()) != host_.address();
  if (is_for_another || (request.type() != Type::discover && request.type() != Type::request)) {
    return std::nullopt;
  }
  const auto address = address_for(request.chaddr, wish);
  if (request.type() == Type::request) {
    // An Ack needs the wish to be the very address that the client holds. If it holds .10 and asks
    // for .20 it gets a Nak, as it does when the pool is full.
    return address == wish ? grant(request, Type::ack, wish) : reply_to(request, Type::nak);
  }
  return address ? std::optional(grant(request, Type::offer, *address)) : std::nullopt;
}

std::optional<Ipv4Address> DhcpServer::address_for(base::MacAddress client, Ipv4Address wish) {
  const auto in_pool = [this](Ipv4Address address) {
    // The subtraction is unsigned, so one comparison checks both ends. With .100 first and a size
    // of 10, .109 gives 9 and is inside, while .99 wraps to 4294967295 and is outside.
    return address.value - setup_.first.value < setup_.pool_size;
  };
  for (const auto& [address, holder] : holders_) {
    if (holder == client && in_pool(address)) return address;
  }
  // emplace refuses an address that has a holder, so a wish never takes one from another client.
  // An offer already reserves its address here.
  if (in_pool(wish) && holders_.emplace(wish, client).second) return wish;
  for (Ipv4Address address = setup_.first; in_pool(address); ++address.value) {
    if (holders_.emplace(address, client).second) return address;
  }
  return std::nullopt;
}

DhcpMessage DhcpServer::reply_to(const DhcpMessage& request, Type type) const {
  DhcpMessage reply{.is_reply = true,
                    .xid = request.xid,
                    .wants_broadcast = request.wants_broadcast,
                    .chaddr = request.chaddr};
  reply.set(DhcpMessage::kType, {static_cast<std::uint8_t>(type)});
  reply.set_addresses(DhcpMessage::kServer, {host_.address()});
  if (setup_.call_server) {
    reply.set_text(DhcpMessage::kTftpServerName, kPlugAndPlayTag);
    reply.set_addresses(DhcpMessage::kCallServer, {*setup_.call_server});
  }
  return reply;
}

DhcpMessage DhcpServer::grant(const DhcpMessage& request, Type type, Ipv4Address address) const {
  DhcpMessage reply = reply_to(request, type);
  // Only grants carry addresses for the client; a Nak is the bare reply_to.
  reply.ciaddr = request.ciaddr;
  reply.yiaddr = address;
  reply.set_number(DhcpMessage::kLeaseTime, setup_.lease_seconds);
  reply.set_addresses(DhcpMessage::kMask, {setup_.mask});
  if (!setup_.routers.empty()) reply.set_addresses(DhcpMessage::kRouters, setup_.routers);
  if (!setup_.dns_servers.empty())
    reply.set_addresses(DhcpMessage::kDnsServers, setup_.dns_servers);
  return reply;
}

void DhcpServer::send(const DhcpMessage& request, const DhcpMessage& reply) {
  DhcpMessage::Value bytes = reply.bytes();
  // Damage touches only the bytes to be sent. Where they go is still decided from the intact
  // reply.
  if (setup_.damage) setup_.damage(bytes);
  const Ipv4Address client = request.ciaddr.is_any() ? reply.yiaddr : request.ciaddr;
  if (reply.type() == Type::nak || reply.wants_broadcast || client.is_any()) {
    socket_.send({Ipv4Address::broadcast(), kClientPort}, bytes);
  } else {
    // The frame is addressed by MAC because a client that is still being given its address cannot
    // answer ARP for it.
    socket_.send(request.chaddr, {client, kClientPort}, bytes);
  }
}

}  // namespace lab
