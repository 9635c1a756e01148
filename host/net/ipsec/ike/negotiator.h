// IKE with one peer: when to begin, repeat and give up each exchange, and the keys that come of it.
#pragma once

#include <deque>
#include <functional>

#include "host/kernel/simulation.h"
#include "host/net/ipsec/ike/main_mode.h"
#include "host/net/ipsec/ike/quick_mode.h"

namespace host::net::ipsec::ike {

/// What this end begins and what the peer begins are kept apart. So when both begin at once, both
/// succeed: each end sends under its newest keys, and takes what comes under any.
class Negotiator {
 public:
  using Send = std::function<void(base::Bytes datagram)>;

  /// The terms must outlive it. It begins at the first `advance`.
  Negotiator(const Terms& terms, Send send) : terms_(terms), send_(std::move(send)) {}

  /// Takes any datagram from the peer's IKE port.
  void receive(base::Bytes datagram, Time now);
  /// Does what is due. Call it before using the keys, and at `next_due`.
  void advance(Time now);
  [[nodiscard]] std::optional<Time> next_due() const;
  /// There is traffic, so keys are worth asking for even if the peer did not answer before.
  void note_demand() { wanted_ = true; }
  /// Tells the peer that all the keys are given up.
  void take_leave();

  struct Keys {
    Bundle bundle;
    Time renewal;
    Time expiry;
  };
  /// The newest first.
  std::deque<Keys>& keys() { return keys_; }

 private:
  template <class Kind>
  struct Attempt {
    Kind exchange;
    /// The peer's last message, and this end's answer to it, which goes again if that comes again.
    Octets heard{};
    Octets said{};
    std::optional<Time> repeat_at{};
    int repeats = 0;
  };
  template <class Kind>
  using Slot = std::optional<Attempt<Kind>>;

  struct Established {
    Channel channel;
    Time expiry;
  };

  template <class Kind>
  bool offer(Slot<Kind>& slot, const Message& message, base::Bytes datagram, Time now);
  template <class Kind>
  void say(Attempt<Kind>& attempt, Octets datagram, Time now);
  template <class Kind>
  bool gives_up(Slot<Kind>& slot, Time now);
  template <class Kind>
  void answer_anew(Slot<Kind>& slot, Kind exchange, const Message& message, base::Bytes datagram,
                   Time now);
  void conclude(const MainMode& exchange, Time now);
  void conclude(const QuickMode& exchange, Time now);
  void begin(Time now);
  void take_deletions(Channel channel, const Message& message);
  void send_deletion(const Channel& channel, Protocol protocol, base::Bytes spi);
  void forget(const Channel& channel);

  const Terms& terms_;
  Send send_;
  bool wanted_ = true;
  Slot<MainMode> own_main_;
  Slot<MainMode> peer_main_;
  Slot<QuickMode> own_quick_;
  Slot<QuickMode> peer_quick_;
  /// The newest first.
  std::deque<Established> channels_;
  std::deque<Keys> keys_;
};

}  // namespace host::net::ipsec::ike
