// Registration and link tests, from the server's side.
#include "lab/call_server/call_server.h"

#include <algorithm>
#include <iterator>

#include "base/bytes.h"

namespace lab {
namespace {

enum LargeId : std::uint8_t { kAnswer = 1, kLinkTestAnswer = 54, kLogout = 111 };

// The result codes for the three reasons to refuse. `judge` picks the set by dialect and, for KP,
// by whether the request is for a hot desk.
struct Refusals {
  std::uint8_t unknown_id;
  std::uint8_t wrong_password;
  std::uint8_t duplicate;
};
constexpr Refusals kKpRefusals{9, 7, 5};
constexpr Refusals kHotDeskRefusals{9, 7, 15};
constexpr Refusals kHxrRefusals{2, 6, 3};
constexpr std::uint8_t kAccepted = 0;
constexpr std::uint8_t kUpgrade = 1;

/// A telephone that has been quiet for this many link tests has gone.
constexpr int kLinkTestsToGone = 6;

}  // namespace

// Picks the fields of a registration request out of its payload, whose layout depends on the
// dialect. Only the KP form sets `forced` and `hot_desk`. In the other they stay false, so such a
// request cannot take over a number that is in use elsewhere.
struct CallServer::Request {
  explicit Request(const Report& report) : dialect(report.dialect()) {
    base::ByteReader in(report.payload);
    mac.bytes = in.seek(10).array<6>();
    if (dialect == Dialect::kp) {
      login = in.seek(18).text(16);
      password = in.text(8);
      forced = in.seek(48).u8() == 1;
      hot_desk = in.u8() == 1;
    } else {
      password = in.seek(44).text(8);
      login = in.seek(64).text(16);
    }
  }

  Dialect dialect;
  base::MacAddress mac;
  std::string login;
  std::string password;
  bool forced = false;
  bool hot_desk = false;
};

// The exchange gets callbacks for sending, for the time of day and for news, and holds no socket
// of its own here. Its clock is the epoch plus whole seconds of lab time, rounded down, so 1999 ms
// adds 1 s. Both sockets feed `receive`, which treats their datagrams alike.
CallServer::CallServer(IpHost& host, CallServerSetup setup)
    : setup_(std::move(setup)),
      agenda_(host.agenda()),
      exchange_(
          setup_.dialect, setup_.voice,
          [this](base::Ipv4Address telephone, const Order& order) { send(telephone, order); },
          [this] { return setup_.epoch + std::chrono::floor<std::chrono::seconds>(agenda_.now()); },
          [this](const std::string& line) { tell(line); }),
      signalling_(host, kSignallingPort, [this](const Datagram& datagram) { receive(datagram); }),
      media_(host, kMediaPort, [this](const Datagram& datagram) { receive(datagram); }) {}

// An account without a login is found by its number. A second account with the same login replaces
// the first.
void CallServer::add_account(Account account) {
  if (account.login.empty()) account.login = account.number;
  accounts_[account.login] = account;
}

void CallServer::log_out(const std::string& number) {
  // Copied out first, because `forget` erases the entry that holds it. A number that is not
  // registered makes `at` throw `std::out_of_range`.
  const base::Ipv4Address telephone = registrations_.at(number).address;
  forget(number);
  send(telephone, {kLarge, kLogout, {1}});
}

// An accepted request is not enough: the telephone must since have sent a report with its handle.
// A registration accepted before `since` does not count.
bool CallServer::has_registered(const std::string& number, Time since) const {
  const auto found = registrations_.find(number);
  return found != registrations_.end() && found->second.confirmed &&
         found->second.accepted >= since;
}

void CallServer::send(base::Ipv4Address telephone, const Order& order) {
  send_bytes(telephone, to_datagram(order));
}

void CallServer::send(base::Ipv4Address telephone, const std::vector<Order>& orders) {
  for (const Order& order : orders) send(telephone, order);
}

void CallServer::send_bytes(base::Ipv4Address telephone, base::Bytes datagram) {
  // Goes to the signalling port whichever port the telephone's report came from.
  signalling_.send({telephone, kSignallingPort}, datagram);
}

std::vector<Report> CallServer::reports(std::uint8_t id) const {
  std::vector<Report> chosen;
  std::ranges::copy_if(reports_, std::back_inserter(chosen),
                       [id](const Report& report) { return report.id() == id; });
  return chosen;
}

void CallServer::receive(const Datagram& datagram) {
  const std::optional<Report> report = read_report(datagram, agenda_.now());
  if (!report) return;
  // Kept even while the server is silent and whether or not the sender is registered, so `reports`
  // shows all that could be read.
  reports_.push_back(*report);
  if (silent_) return;
  report->id() == kRegistrationRequest ? on_request(*report) : on_report(*report);
}

void CallServer::on_request(const Report& report) {
  const Request request(report);
  const base::Ipv4Address telephone = report.from.address;
  if (request.dialect != setup_.dialect) {
    // A KP server finds no id in the other form, and its refusal shows the telephone the dialect.
    if (setup_.dialect == Dialect::kp) send(telephone, answer(kKpRefusals.unknown_id));
    tell("The telephone at " + std::string(telephone.text().view()) + " asks in the other dialect");
  } else if (upgrade_from_) {
    // The upgrade goes out before the account is judged, and nothing is registered. It is offered
    // to one request only, as `upgrade_from_` is cleared below.
    Order upgrade = answer(kAccepted, ++last_handle_);
    // Overwrites the first eight bytes of an accepting answer. The new handle lies behind them in
    // both dialects and stays.
    base::ByteWriter(upgrade.payload).u8(kUpgrade).fill(3).be32(upgrade_from_->value);
    upgrade_from_.reset();
    send(telephone, upgrade);
  } else if (const std::uint8_t refusal = judge(request); refusal != kAccepted) {
    tell("Refused " + request.login + " at " + std::string(telephone.text().view()) +
         " with the code " + std::to_string(refusal));
    send(telephone, answer(refusal));
  } else {
    // There is an account here, since `judge` accepts no request without one.
    const std::string number = account_of(request)->number;
    // Only a forced request gets this far while another telephone holds the number. That one is
    // logged out before `admit` replaces its registration.
    if (is_in_use_elsewhere(number, request.mac)) log_out(number);
    admit(number, telephone, request.mac);
  }
}

void CallServer::on_report(const Report& report) {
  const auto known = numbers_.find(report.from.address);
  if (known == numbers_.end()) return;
  // `numbers_` and `registrations_` are changed together in `admit` and `forget`, so a number
  // found in the one is in the other.
  Registration& registration = registrations_.at(known->second);
  // A handle from an earlier registration does not match, so a late report cannot confirm the
  // present one or keep it alive.
  if (report.handle() != registration.handle) return;
  registration.confirmed = true;
  // Any report with the right handle counts as a sign of life, not just a link test.
  // `is_in_use_elsewhere` measures the silence from here.
  registration.last_heard = report.at;

  if (report.id() == kLinkTest) {
    Order alive{kLarge, kLinkTestAnswer, Octets(8)};
    base::ByteWriter out(alive.payload);
    out.u8(0).u8(1).be16(setup_.link_test_seconds).u8(setup_.link_test_limit);
    send(registration.address, alive);
  } else if (report.id() == kEventReport && report.payload.size() == 2) {
    exchange_.on_event(known->second, report.payload[0], report.payload[1]);
  }
}

// A known login keeps its own password even when anyone is admitted. For an unknown one the
// account is made from the request itself, so the password check passes and the login serves as
// the number.
std::optional<Account> CallServer::account_of(const Request& request) const {
  if (const auto found = accounts_.find(request.login); found != accounts_.end()) {
    return found->second;
  }
  if (setup_.admits_anyone) return Account{request.login, request.password, request.login};
  return std::nullopt;
}

// A refusal set on the server goes before all checks. Then the first failure counts: the id, the
// password, and last a number in use, which a forced request may pass.
std::uint8_t CallServer::judge(const Request& request) const {
  if (refusal_ != kAccepted) return refusal_;
  const Refusals& kp = request.hot_desk ? kHotDeskRefusals : kKpRefusals;
  const Refusals& refusals = setup_.dialect == Dialect::kp ? kp : kHxrRefusals;
  const std::optional<Account> account = account_of(request);
  if (!account) return refusals.unknown_id;
  if (account->password != request.password) return refusals.wrong_password;
  if (is_in_use_elsewhere(account->number, request.mac) && !request.forced) {
    return refusals.duplicate;
  }
  return kAccepted;
}

// The same telephone may register again at any time, as its MAC address matches. Another must wait
// until the holder has been quiet for six link tests: at 30 s each, the number is free from 180 s
// on.
bool CallServer::is_in_use_elsewhere(const std::string& number, base::MacAddress mac) const {
  const auto found = registrations_.find(number);
  if (found == registrations_.end() || found->second.mac == mac) return false;
  const std::chrono::seconds patience(kLinkTestsToGone * setup_.link_test_seconds);
  return agenda_.now() - found->second.last_heard < patience;
}

// Clears the number's old registration and any other number at this address, so that each number
// has one address and each address one number. The new entry stays unconfirmed until the telephone
// reports with its handle.
void CallServer::admit(const std::string& number, base::Ipv4Address telephone,
                       base::MacAddress mac) {
  forget(number);
  // A copy, because `forget` takes a reference and erases the very entry that this string lives
  // in.
  if (numbers_.contains(telephone)) forget(std::string(numbers_[telephone]));
  numbers_[telephone] = number;
  registrations_[number] = {.address = telephone,
                            .mac = mac,
                            .handle = ++last_handle_,
                            .last_heard = agenda_.now(),
                            .accepted = agenda_.now()};
  tell(number + " registers from " + std::string(telephone.text().view()));
  // Sent before the exchange connects the number, so the telephone has its handle ahead of any
  // orders that this brings.
  send(telephone, answer(kAccepted, last_handle_));
  if (setup_.runs_calls) exchange_.connect(number, telephone);
}

void CallServer::forget(const std::string& number) {
  exchange_.disconnect(number);
  // A number that is not registered yields an empty node, and both maps stay as they are.
  if (const auto gone = registrations_.extract(number)) numbers_.erase(gone.mapped().address);
}

void CallServer::tell(const std::string& line) const {
  if (setup_.news) setup_.news(line);
}

// Builds the answer to a registration request in the server's own dialect, not the telephone's.
Order CallServer::answer(std::uint8_t result, std::uint16_t handle) const {
  Order order{kLarge, kAnswer, Octets(setup_.dialect == Dialect::kp ? 36 : 68)};
  base::ByteWriter out(order.payload);
  if (setup_.dialect == Dialect::kp) {
    // The result is at 0, the server's address at 4 and the handle at 8. The rest of the 36 bytes
    // stays as it was made.
    out.u8(result).fill(3).be32(address().value).be16(handle);
  } else {
    // These fields fill the 68 bytes exactly, with the result at 30, the handle at 32 and the
    // address as text in the last 16.
    out.fill(4).be32(address().value).fill(16).be16(setup_.link_test_seconds).fill(4);
    out.u8(result).u8(0).be16(handle).fill(18).text(address().text(), 16);
  }
  return order;
}

}  // namespace lab
