// The concentrator's end of one PPP link. It has no timers: it asks again whenever the client does.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/address.h"
#include "lab/lan.h"

namespace lab {

inline constexpr std::uint16_t kPppIp = 0x0021;
inline constexpr std::uint16_t kPppIpcp = 0x8021;
inline constexpr std::uint16_t kPppLcp = 0xC021;
inline constexpr std::uint16_t kPppPap = 0xC023;
inline constexpr std::uint16_t kPppChap = 0xC223;

enum class PppLogin { chap, pap };

struct ConcentratorSetup {
  PppLogin login = PppLogin::chap;
  std::string user = "desk@lab";
  std::string password = "open-sesame";
  /// Its own, on the LAN and on each link. A telephone in NAT mode has this default itself.
  base::Ipv4Address address{192, 168, 100, 1};
  /// Further clients get the addresses after it.
  base::Ipv4Address first_client{10, 64, 0, 10};
  /// One that is 0.0.0.0 is rejected when a client asks for it.
  base::Ipv4Address primary_dns{192, 168, 100, 53};
  base::Ipv4Address secondary_dns{192, 168, 100, 54};
  /// A longer packet is dropped, in either direction.
  std::uint16_t mru = 1492;
};

class PppServer {
 public:
  /// It is given a protocol number and its packet.
  using Sender = std::function<void(base::Bytes)>;

  PppServer(ConcentratorSetup setup, base::Ipv4Address client_address, Sender sender);

  /// Takes a protocol number and its packet. Returns the packet if it is the client's own IPv4.
  std::optional<base::Bytes> receive(base::Bytes data);
  void send_ip(base::Bytes packet) const;

  [[nodiscard]] base::Ipv4Address client_address() const { return client_address_; }
  [[nodiscard]] bool is_open() const { return ipcp_.is_done(); }
  [[nodiscard]] bool has_ended() const { return ended_; }

 private:
  struct Message {
    std::uint8_t code;
    std::uint8_t id;
    base::Bytes body;
  };

  struct Agreement {
    [[nodiscard]] bool is_done() const { return given && taken; }

    bool given = false;
    bool taken = false;
  };

  void on_lcp(const Message& message);
  void on_chap(const Message& message);
  void on_pap(const Message& message);
  void on_ipcp(const Message& message);
  void answer_addresses(const Message& request);
  void judge_login(std::uint16_t protocol, const Message& verdict, bool right);
  void send(std::uint16_t protocol, base::Bytes packet) const;
  void say(std::uint16_t protocol, const Message& message) const;
  [[nodiscard]] Frame link_options() const;
  [[nodiscard]] base::Ipv4Address address_for(std::uint8_t option) const;

  ConcentratorSetup setup_;
  base::Ipv4Address client_address_;
  Sender sender_;
  Agreement lcp_;
  Agreement ipcp_;
  bool logged_in_ = false;
  bool ended_ = false;
};

}  // namespace lab
