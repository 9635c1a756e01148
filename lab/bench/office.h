// The bench's rig: any number of telephones, with their DHCP and call servers.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lab/call_server/call_server.h"
#include "lab/dhcp_server.h"
#include "lab/lab.h"

namespace lab::bench {

/// What does not come about in good time throws `std::runtime_error`, for no figure is worth having
/// from a telephone that does not work.
class Office {
 public:
  static constexpr std::size_t kMostTelephones = 800;

  explicit Office(Clock clock = Clock::manual, Srtp srtp = Srtp::off);

  /// Powers telephones on, with a steady tone at their microphones unless `setup` has a sound.
  void plug_in(std::size_t count, TelephoneSetup setup = {});
  /// Runs the lab until all have registered, and returns the time at which they had.
  Time await_registration();
  /// The first telephone calls the second, the third the fourth, and so on, all at once.
  void connect_in_pairs();
  /// Runs the lab, and sees to it that every telephone's voice crosses the LAN throughout.
  void talk(Time duration);
  /// Runs the lab until `done` holds.
  void await(const char* what, const std::function<bool()>& done);

  [[nodiscard]] Telephone& phone(std::size_t index) const { return *lab.telephones().at(index); }
  [[nodiscard]] std::size_t size() const { return lab.telephones().size(); }

  Lab lab;
  IpHost host;
  DhcpServer dhcp;
  CallServer server;

 private:
  void await_all(const char* what, const std::function<bool(std::size_t)>& done);
};

}  // namespace lab::bench
