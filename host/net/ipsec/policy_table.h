// The policy table, which decides for each packet: protected, in the clear, or not at all.
#pragma once

#include <map>

#include "host/net/ipsec/peer.h"

namespace host::net::ipsec {

/// One host, or with 0.0.0.0 every host. A protocol or port of 0 is any.
struct Selector {
  base::Ipv4Address remote;
  base::Ipv4Address local;
  std::uint8_t protocol = 0;
  std::uint16_t remote_port = 0;
  std::uint16_t local_port = 0;
  bool outbound = false;
  bool inbound = false;

  bool operator==(const Selector&) const = default;
};

class PolicyTable {
 public:
  explicit PolicyTable(Peer::Wire wire) : wire_(std::move(wire)) {}

  void add_bypass(const Selector& selector);
  /// Protects all that passes to and from the peer, in place of its policy so far.
  void protect(const Terms& terms);
  /// Removes the protection and the bypasses between the two. False when there were none.
  bool remove(base::Ipv4Address remote, base::Ipv4Address local);

  void attach(base::Ipv4Address local) { attached_ = local; }
  /// Says whether it did: not while some peer is protected.
  bool detach();
  [[nodiscard]] std::optional<base::Ipv4Address> attached() const { return attached_; }

  /// False when the packet goes on as it is. Otherwise it is the table's to protect or drop.
  bool takes_outgoing(const Ipv4Packet& packet, Time now);
  /// Likewise. What a protected packet held is left in `inside`.
  bool takes_incoming(const Ipv4Packet& packet, Time now, std::optional<Octets>& inside);

  void advance(Time now);
  [[nodiscard]] std::optional<Time> next_due() const;

  std::map<base::Ipv4Address, Peer>& peers() { return peers_; }
  [[nodiscard]] const std::vector<Selector>& bypasses() const { return bypasses_; }

 private:
  [[nodiscard]] bool is_bypassed(const Ipv4Packet& packet, bool outbound) const;
  void end_protection(base::Ipv4Address remote);

  Peer::Wire wire_;
  std::optional<base::Ipv4Address> attached_;
  std::vector<Selector> bypasses_;
  std::map<base::Ipv4Address, Peer> peers_;
};

/// Whether it is a whole datagram for the port of IKE.
bool is_ike(const Ipv4Packet& packet);

}  // namespace host::net::ipsec
