// An IP add-on module, as far as a telephone's set-up menu talks to one.
#pragma once

#include <optional>
#include <string>

#include "lab/ip_host.h"

namespace lab {

class AddOnModule {
 public:
  enum class Manner { answers, alive_only, silent };

  struct Settings {
    bool dhcp = false;
    base::Ipv4Address address;
    base::Ipv4Address netmask;
    base::Ipv4Address gateway;
    base::Ipv4Address server;
    std::string id;
    std::string password;
    std::string port;

    bool operator==(const Settings&) const = default;
  };

  /// It waits at 10.0.0.3, as a module from the factory does.
  explicit AddOnModule(Lan& lan, Manner manner = Manner::answers);

  void set_manner(Manner manner) { manner_ = manner; }

  /// How many it has heard, answered or not.
  [[nodiscard]] int alive_requests() const { return alive_requests_; }
  [[nodiscard]] int setup_requests() const { return setup_requests_; }
  /// What the last set-up request that it answered gave it.
  [[nodiscard]] const std::optional<Settings>& settings() const { return settings_; }

 private:
  void receive(const Datagram& datagram);

  Manner manner_;
  int alive_requests_ = 0;
  int setup_requests_ = 0;
  std::optional<Settings> settings_;
  IpHost host_;
  UdpSocket socket_;
};

}  // namespace lab
