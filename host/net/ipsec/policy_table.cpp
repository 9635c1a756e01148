// The policy table, which decides for each packet: protected, in the clear, or not at all.
#include "host/net/ipsec/policy_table.h"

namespace host::net::ipsec {
namespace {

/// The source's and the destination's. A fragment has none, and so fits no policy that names one.
std::pair<std::uint16_t, std::uint16_t> ports_of(const Ipv4Packet& packet) {
  base::ByteReader in(packet.is_fragment ? base::Bytes{} : packet.data());
  return {in.be16(), in.be16()};
}

template <class T>
constexpr bool fits(T wanted, T actual) {
  return wanted == T{} || wanted == actual;
}

}  // namespace

bool is_ike(const Ipv4Packet& packet) {
  return packet.protocol == kProtocolUdp && ports_of(packet).second == ike::kPort;
}

void PolicyTable::add_bypass(const Selector& selector) {
  std::erase(bypasses_, selector);
  bypasses_.push_back(selector);
}

void PolicyTable::protect(const Terms& terms) {
  end_protection(terms.peer);
  peers_.try_emplace(terms.peer, terms, [this](base::Bytes packet) {
    if (is_bypassed(parse_ipv4(packet).value(), /*outbound=*/true)) wire_(packet);
  });
}

void PolicyTable::end_protection(base::Ipv4Address remote) {
  const auto found = peers_.find(remote);
  if (found == peers_.end()) return;
  found->second.take_leave();
  peers_.erase(found);
}

bool PolicyTable::remove(base::Ipv4Address remote, base::Ipv4Address local) {
  const bool was_protected = peers_.contains(remote) && peers_.at(remote).terms().local == local;
  if (was_protected) end_protection(remote);
  const auto is_between = [&](const Selector& s) { return s.remote == remote && s.local == local; };
  return std::erase_if(bypasses_, is_between) != 0 || was_protected;
}

bool PolicyTable::detach() {
  if (!peers_.empty()) return false;
  attached_.reset();
  bypasses_.clear();
  return true;
}

/// A bypass for all hosts does not count for one that is protected, whichever of the telephone's
/// addresses the packet has: a broadcast reaches the media's socket as well as any other packet.
bool PolicyTable::is_bypassed(const Ipv4Packet& packet, bool outbound) const {
  const base::Ipv4Address remote = outbound ? packet.destination : packet.source;
  const base::Ipv4Address local = outbound ? packet.source : packet.destination;
  const auto ports = ports_of(packet);
  const bool is_protected = peers_.contains(remote);
  if (!is_protected && local != attached_) return true;
  return std::ranges::any_of(bypasses_, [&](const Selector& bypass) {
    return (outbound ? bypass.outbound : bypass.inbound) &&
           (is_protected ? bypass.remote == remote : fits(bypass.remote, remote)) &&
           fits(bypass.local, local) && fits(bypass.protocol, packet.protocol) &&
           fits(bypass.remote_port, outbound ? ports.second : ports.first) &&
           fits(bypass.local_port, outbound ? ports.first : ports.second);
  });
}

bool PolicyTable::takes_outgoing(const Ipv4Packet& packet, Time now) {
  if (!attached_ || is_bypassed(packet, /*outbound=*/true)) return false;
  const auto found = peers_.find(packet.destination);
  if (found != peers_.end() && packet.source == found->second.terms().local) {
    found->second.send(packet, now);
  }
  return true;
}

bool PolicyTable::takes_incoming(const Ipv4Packet& packet, Time now,
                                 std::optional<Octets>& inside) {
  if (!attached_) return false;
  if (!is_bypassed(packet, /*outbound=*/false)) return true;
  const auto found = peers_.find(packet.source);
  const bool is_ipsec =
      packet.protocol == kProtocolAh || packet.protocol == kProtocolEsp || is_ike(packet);
  if (found == peers_.end() || !is_ipsec) return false;
  inside = found->second.receive(packet, now);
  return true;
}

void PolicyTable::advance(Time now) {
  for (auto& [address, peer] : peers_) peer.advance(now);
}

std::optional<Time> PolicyTable::next_due() const {
  std::optional<Time> first;
  if (!attached_) return first;
  for (const auto& [address, peer] : peers_) {
    if (const auto due = peer.next_due()) first = std::min(*due, first.value_or(*due));
  }
  return first;
}

}  // namespace host::net::ipsec
