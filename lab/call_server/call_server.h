// The lab's call server: it registers telephones, answers their link tests and connects calls.
//
// It is a rig to try and test telephones with, not a PBX.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lab/call_server/exchange.h"
#include "lab/call_server/orders.h"
#include "lab/call_server/wire.h"
#include "lab/ip_host.h"

namespace lab {

struct CallServerSetup {
  Dialect dialect = Dialect::kp;
  Voice voice;
  std::uint16_t link_test_seconds = 5;
  /// How many unanswered link tests a KP telephone is to bear.
  std::uint8_t link_test_limit = 4;
  /// Admits a telephone that has no account, with its login id as its number.
  bool admits_anyone = true;
  /// Without it the server gives no order of its own accord, and keys do nothing.
  bool runs_calls = true;
  /// The time of day at the lab's time 0: 09:00 on Monday 15 January 2024.
  std::chrono::sys_seconds epoch{std::chrono::seconds(1'705'309'200)};
  /// Told, in a line, of each registration and refusal and of each step of a call, as it happens.
  std::function<void(const std::string&)> news;
};

struct Account {
  std::string number;
  std::string password = "5873";
  /// The number when empty. With plug-and-play it is the MAC address, as 12 capitals and digits.
  std::string login;
};

class CallServer {
 public:
  /// Takes the host's ports 6000 and 9000.
  explicit CallServer(IpHost& host, CallServerSetup setup = {});

  [[nodiscard]] base::Ipv4Address address() const { return signalling_.local().address; }
  /// It may be changed at any time, except for the dialect.
  [[nodiscard]] CallServerSetup& setup() { return setup_; }
  [[nodiscard]] const Exchange& exchange() const { return exchange_; }

  void add_account(Account account);
  /// Answers every registration request with this result code of the dialect; 0 ends that.
  void refuse_with(std::uint8_t code) { refusal_ = code; }
  /// Answers the next registration request with the order to upgrade from that TFTP server.
  void order_upgrade(base::Ipv4Address tftp_server) { upgrade_from_ = tftp_server; }
  /// Sends a hot-desk user's telephone back to its login screen.
  void log_out(const std::string& number);

  /// A silent server answers nothing, but still keeps what it hears.
  void fall_silent() { silent_ = true; }
  void resume() { silent_ = false; }

  /// Whether the telephone was accepted, at `since` or later, and has since used the handle that it
  /// was given.
  [[nodiscard]] bool has_registered(const std::string& number, Time since = {}) const;

  /// Sends any order to a telephone, registered or not, silent or not.
  void send(base::Ipv4Address telephone, const Order& order);
  void send(base::Ipv4Address telephone, const std::vector<Order>& orders);
  void send_bytes(base::Ipv4Address telephone, base::Bytes datagram);

  /// All that telephones have sent since the last `forget_reports`, or those with one id.
  [[nodiscard]] const std::vector<Report>& reports() const { return reports_; }
  [[nodiscard]] std::vector<Report> reports(std::uint8_t id) const;
  void forget_reports() { reports_.clear(); }

 private:
  struct Request;
  struct Registration {
    base::Ipv4Address address;
    base::MacAddress mac;
    std::uint16_t handle = 0;
    Time last_heard{};
    bool confirmed = false;
    Time accepted{};
  };

  void receive(const Datagram& datagram);
  void on_request(const Report& report);
  void on_report(const Report& report);
  [[nodiscard]] std::optional<Account> account_of(const Request& request) const;
  [[nodiscard]] std::uint8_t judge(const Request& request) const;
  [[nodiscard]] bool is_in_use_elsewhere(const std::string& number, base::MacAddress mac) const;
  void admit(const std::string& number, base::Ipv4Address telephone, base::MacAddress mac);
  void forget(const std::string& number);
  [[nodiscard]] Order answer(std::uint8_t result, std::uint16_t handle = 0) const;
  void tell(const std::string& line) const;

  CallServerSetup setup_;
  Agenda& agenda_;
  Exchange exchange_;
  std::map<std::string, Account> accounts_;            ///< By login.
  std::map<std::string, Registration> registrations_;  ///< By number.
  std::map<base::Ipv4Address, std::string> numbers_;
  std::uint16_t last_handle_ = 0x0100;
  std::uint8_t refusal_ = 0;
  std::optional<base::Ipv4Address> upgrade_from_;
  bool silent_ = false;
  std::vector<Report> reports_;
  UdpSocket signalling_;
  UdpSocket media_;
};

}  // namespace lab
