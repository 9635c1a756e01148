// The lab's PPPoE access concentrator.
//
// It routes between its sessions and the LAN that it stands on, where it answers ARP for itself and
// for each client. So the lab's servers reach a client as they do any neighbour.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "lab/concentrator/ppp_server.h"
#include "lab/packet.h"

namespace lab {

class Concentrator {
 public:
  explicit Concentrator(Lan& lan, ConcentratorSetup setup = {});

  [[nodiscard]] base::MacAddress mac() const { return mac_; }
  /// A change holds from the next session on.
  [[nodiscard]] ConcentratorSetup& setup() { return setup_; }

  /// One that is switched off hears nothing and sends nothing, but keeps its sessions.
  void set_running(bool running) { running_ = running; }
  /// Ends every session with a PADT.
  void drop_sessions();

  /// The ids of the sessions that have not ended. The first ever is 0x1A2B.
  [[nodiscard]] std::vector<std::uint16_t> sessions() const;
  /// How many sessions carry IP.
  [[nodiscard]] int open_links() const;
  /// When each session was granted.
  [[nodiscard]] const std::vector<Time>& diallings() const { return diallings_; }

 private:
  struct Session {
    base::MacAddress client;
    PppServer ppp;
  };

  void receive(base::Bytes frame);
  void receive_pppoe(const EthernetFrame& frame);
  void receive_discovery(base::MacAddress client, std::uint8_t code, base::Bytes tags);
  void grant_session(base::MacAddress client, const Frame& tags);
  void end_session(std::uint16_t id);
  void receive_arp(const Arp& arp);
  void route(base::Bytes packet, bool from_lan);
  [[nodiscard]] PppServer* link_to(base::Ipv4Address address);
  void send_pppoe(base::MacAddress client, std::uint8_t code, std::uint16_t id, base::Bytes data);
  void transmit(const Frame& frame);

  ConcentratorSetup setup_;
  Agenda& agenda_;
  base::MacAddress mac_{{0x02, 0xAC, 0x00, 0x00, 0x00, 0x01}};
  bool running_ = true;
  std::uint16_t next_id_ = 0x1A2B;
  std::map<std::uint16_t, Session> sessions_;
  std::vector<Time> diallings_;
  /// Each client's place in the pool, which it keeps from session to session.
  std::map<base::MacAddress, std::uint32_t> places_;
  std::map<base::Ipv4Address, base::MacAddress> neighbours_;
  /// The latest packet for each neighbour that has yet to answer ARP.
  std::map<base::Ipv4Address, Frame> unresolved_;
  Plug plug_;
};

}  // namespace lab
