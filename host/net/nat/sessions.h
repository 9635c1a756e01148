// The table of what is being translated.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "host/net/nat/rewrite.h"

namespace host::net::nat {

using Time = std::chrono::nanoseconds;

/// By how much the FTP helper has made the private host's stream longer.
struct SequenceShift {
  /// The host's number for the last segment that was changed.
  std::optional<std::uint32_t> changed_at;
  std::int32_t before = 0;
  std::int32_t after = 0;
};

/// One conversation between a private end and a remote one. Only that remote end can use it.
struct Session {
  Protocol protocol;
  base::Endpoint local;
  /// With TCP, port 0 awaits one connection from any port of that host.
  base::Endpoint remote;
  std::uint16_t global_port;
  Time expires{};
  bool heard_out = false;
  bool heard_in = false;
  bool ending = false;
  SequenceShift shift{};
};

/// It holds at most `kCapacity` sessions; a further one takes the place of the next to expire.
class SessionTable {
 public:
  static constexpr std::size_t kCapacity = 2048;

  /// Each gives null for a session that does not exist or has expired.
  Session* from_inside(Protocol protocol, base::Endpoint local, base::Endpoint remote, Time now);
  Session* from_outside(Protocol protocol, std::uint16_t global_port, base::Endpoint remote,
                        Time now);

  /// Replaces any session that has the same ends on either side.
  Session& add(const Session& session);
  void remove(const Session& session);

  /// The global port that this private end already has, towards anyone.
  [[nodiscard]] std::optional<std::uint16_t> port_of(Protocol protocol, base::Endpoint local) const;
  [[nodiscard]] bool uses(Protocol protocol, std::uint16_t global_port) const;
  [[nodiscard]] std::size_t size() const { return by_inside_.size(); }

 private:
  using InsideKey = std::tuple<Protocol, base::Endpoint, base::Endpoint>;
  using OutsideKey = std::tuple<Protocol, std::uint16_t, base::Endpoint>;

  Session* unless_expired(Session& session, Time now);

  std::map<InsideKey, Session> by_inside_;
  std::map<OutsideKey, Session*> by_outside_;
};

}  // namespace host::net::nat
