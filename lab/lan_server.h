// The lab's call server, and if asked its DHCP and TFTP servers, on a TAP device: for telephones
// on a real LAN, or on a bridge of the host's.
#pragma once

#include <filesystem>
#include <string>

#include "base/address.h"
#include "lab/call_server/call_server.h"

namespace lab {

struct LanServerSetup {
  /// The TAP device's name.
  std::string tap;
  base::Ipv4Address address{192, 168, 100, 2};
  CallServerSetup server;
  /// Leases .100 to .249 of the server's /24, naming the server for plug-and-play.
  bool dhcp = false;
  /// The files of this folder are served by TFTP, if it is given.
  std::filesystem::path tftp;
};

/// Serves on the real clock, printing each registration, call and lease as it happens, until
/// SIGINT, SIGTERM or SIGHUP. Throws `std::runtime_error` when it cannot start.
void serve_lan(LanServerSetup setup);

}  // namespace lab
