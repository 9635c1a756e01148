// What the protocols of one PPP session share: its settings, its clock and its way out.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/kernel/simulation.h"
#include "host/net/ppp/wire.h"

namespace host::ppp {

inline constexpr Time kNever = Time::max();
/// How long a request waits for its answer, and how often it is sent (RFC 1661, 4.6).
inline constexpr std::chrono::seconds kRestartTime{3};
inline constexpr int kMostRequests = 10;

struct Settings {
  struct Account {
    std::string user;
    std::string password;
  };

  /// Empty for any service.
  std::string service_name;
  /// 0 for no echo requests.
  std::chrono::seconds echo_interval{};
  unsigned most_unanswered_echoes = 3;
  std::uint16_t mru = kLargestMru;
  /// The least that either end may have.
  std::uint16_t least_mru = 576;
  /// The ways of logging in that the peer may ask for, the preferred one first.
  std::vector<Protocol> logins;
  std::map<Protocol, Account> accounts;
  /// 0.0.0.0 leaves it to the peer.
  base::Ipv4Address local_address;
  base::Ipv4Address remote_address;
};

struct Line {
  void send_control(Protocol protocol, const ControlPacket& packet) const {
    send(protocol, packet.bytes());
  }

  Settings settings;
  /// That of the frame or time-out which is being handled.
  Time now{};
  std::function<void(Protocol protocol, base::Bytes packet)> send;
};

}  // namespace host::ppp
