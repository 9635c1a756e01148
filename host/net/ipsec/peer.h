// The protected traffic with one peer. It has no clock and no network of its own, so that a test
// can join two, or feed one any bytes.
#pragma once

#include "host/net/ipsec/ike/negotiator.h"
#include "host/net/stack/fragments.h"

namespace host::net::ipsec {

inline constexpr std::uint8_t kProtocolUdp = 17;

class Peer {
 public:
  /// Takes a whole IKE, AH or ESP packet, and must not call back.
  using Wire = std::function<void(base::Bytes packet)>;

  Peer(Terms terms, Wire wire);
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  /// Protects and sends a packet. While there are no keys, the last few wait.
  void send(const Ipv4Packet& packet, Time now);
  /// Takes a packet of IKE, AH or ESP. Gives the packet inside, if there is one and it is genuine.
  std::optional<Octets> receive(const Ipv4Packet& packet, Time now);

  /// Repeats and renews; call it at `next_due`.
  void advance(Time now);
  [[nodiscard]] std::optional<Time> next_due() const;
  /// Tells the peer that the protection ends.
  void take_leave();

  void set_manual_keys(Bundle bundle) { manual_keys_ = std::move(bundle); }

  struct Counts {
    unsigned sent = 0;
    unsigned received = 0;
    unsigned refused = 0;
  };
  [[nodiscard]] const Counts& counts() const { return counts_; }
  [[nodiscard]] const Terms& terms() const { return terms_; }
  [[nodiscard]] bool has_keys() { return !bundles().empty(); }

 private:
  /// The newest first.
  std::vector<Bundle*> bundles();
  void send_ike(base::Bytes datagram);
  void receive_ike(const Ipv4Packet& packet, Time now);

  Terms terms_;
  Wire wire_;
  std::optional<ike::Negotiator> negotiator_;
  std::optional<Bundle> manual_keys_;
  Reassembly outgoing_;
  Reassembly incoming_;
  std::deque<Octets> waiting_;
  Counts counts_;
};

}  // namespace host::net::ipsec
