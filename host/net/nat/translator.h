// Network address translation on whole packets. It needs no task, clock or IP stack.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include "host/net/nat/sessions.h"
#include "host/net/stack/fragments.h"

namespace host::net::nat {

/// The global side as it is at this moment.
struct Outside {
  base::Ipv4Address address;
  std::size_t mtu;
  Time now;
};

class Translator {
 public:
  /// Gives a packet from the private side the global address. False when it must be dropped.
  bool outward(PacketBytes& packet, const Outside& outside);
  /// Gives a packet for the global address its private one. False, with the packet untouched,
  /// when it is no private host's.
  bool inward(PacketBytes& packet, const Outside& outside);

  void add_static(Protocol protocol, std::uint16_t global_port, base::Endpoint local) {
    static_maps_[{protocol, global_port}] = local;
  }

  bool static_maps_enabled = false;
  std::optional<std::uint16_t> ftp_port;

 private:
  bool error_outward(const PacketView& error, const Outside& outside);
  bool error_inward(const PacketView& error, const Outside& outside);
  Session* admit(const PacketView& view, Time now);
  bool help_ftp(PacketBytes& packet, const Session& control, const Outside& outside);
  std::uint16_t global_port_for(Protocol protocol, base::Endpoint local);

  SessionTable sessions_;
  std::map<std::pair<Protocol, std::uint16_t>, base::Endpoint> static_maps_;
  std::uint16_t ports_given_ = 0;
};

}  // namespace host::net::nat
