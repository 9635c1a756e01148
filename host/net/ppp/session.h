// One PPP link through its phases: LCP, then the login, then IPCP.
#pragma once

#include "host/net/ppp/ipcp.h"
#include "host/net/ppp/lcp.h"
#include "host/net/ppp/login.h"

namespace host::ppp {

/// A link that carries IP.
struct Link {
  Addresses addresses;
  std::uint16_t mtu = 0;
};

class Session {
 public:
  /// Sends its first request at once.
  explicit Session(Line& line);

  /// Takes a protocol number and its packet. Returns the packet when it is one for the IP stack.
  std::optional<base::Bytes> receive(base::Bytes payload);

  [[nodiscard]] Time due() const;
  /// Does what is due by the line's time.
  void time_out();
  void close();

  /// Nothing unless it is open.
  [[nodiscard]] std::optional<Link> link() const;
  [[nodiscard]] bool has_ended() const;
  /// Whether, if it ends now, that is because its login was refused.
  [[nodiscard]] bool is_login_in_doubt() const;

 private:
  void receive_control(Protocol protocol, const ControlPacket& packet);
  void follow_phases();
  void plan_echo();

  Line& line_;
  Lcp lcp_;
  // Each exists while the phase before it holds.
  std::optional<Login> login_;
  std::optional<Ipcp> ipcp_;
  Time echo_due_ = kNever;
};

}  // namespace host::ppp
