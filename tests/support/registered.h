// Fixtures with a call server: a registered telephone, and two telephones with a call between them.
//
// Each does its work in `SetUp`, so a derived fixture's constructor may first change the setups. A
// test that wants to choose for itself derives from `WithCallServer`.
#pragma once

#include <stdexcept>
#include <string>

#include "lab/call_server/call_server.h"
#include "tests/support/system_test.h"

namespace tests {

inline constexpr base::Ipv4Address kServerAddress{192, 168, 100, 2};

/// Extensions 201 to 400 are hosts 21 to 220.
constexpr base::Ipv4Address address_of(int extension) {
  return {192, 168, 100, static_cast<std::uint8_t>(extension - 180)};
}

/// A telephone with its extension's fixed address, which registers at `kServerAddress`. Settings
/// that `setup` already has are kept.
inline lab::TelephoneSetup extension(int number, lab::TelephoneSetup setup = {}) {
  setup.settings.merge(static_address(address_of(number)));
  setup.settings.insert({{"SYSTEM_IP", kServerAddress.text().c_str()},
                         {"PHONE_ID", std::to_string(number)},
                         {"PHONE_PASS", "5873"}});
  return setup;
}

/// For `TEST_P` in both dialects:
/// `INSTANTIATE_TEST_SUITE_P(Both, Suite, kDialects, dialect_name)`.
inline const auto kDialects = testing::Values(lab::Dialect::kp, lab::Dialect::hxr);
inline std::string dialect_name(const testing::TestParamInfo<lab::Dialect>& info) {
  return info.param == lab::Dialect::kp ? "KP" : "HXR";
}

/// A call server, and no telephone yet. Other servers may share its host.
class WithCallServer : public SystemTest {
 protected:
  explicit WithCallServer(lab::CallServerSetup setup = {}, lab::LabSetup lab_setup = {})
      : SystemTest(lab_setup), server(host, std::move(setup)) {}

  /// Runs the lab until the extension has registered, and a second more for its idle screen.
  [[nodiscard]] bool comes_to_register(int number, lab::Time limit = 60s) {
    const std::string name = std::to_string(number);
    const bool registered = lab.run_until([&] { return server.has_registered(name); }, limit);
    lab.run(1s);
    return registered;
  }

  /// Powers a telephone on and runs the lab until it has registered.
  lab::Telephone& start_registered(int number, const lab::TelephoneSetup& setup = {}) {
    lab::Telephone& phone = start(extension(number, setup));
    if (!comes_to_register(number)) throw std::runtime_error("the telephone did not register");
    return phone;
  }

  /// Lifts both handsets in turn, and runs the lab until the voice path is open at both ends.
  void call(lab::Telephone& from, int number, lab::Telephone& to) {
    from.lift();
    from.dial(std::to_string(number));
    const bool rang = comes_to_show(to, "Call from", 2s);
    to.lift();
    const auto talking = [&] { return from.shows("Talking") && to.shows("Talking"); };
    if (!rang || !lab.run_until(talking, 2s)) throw std::runtime_error("the call did not connect");
  }

  lab::IpHost host{lab.lan(), kServerAddress};
  lab::CallServer server;
};

/// Extension 201, registered and idle.
class Registered : public WithCallServer {
 protected:
  using WithCallServer::WithCallServer;

  void SetUp() override { start_registered(201, phone_setup); }

  lab::Telephone& phone() { return *lab.telephones().front(); }

  /// Sends the telephone an order, and runs the lab for long enough to carry it out.
  void order(const lab::Order& one) { order(std::vector{one}); }
  void order(const std::vector<lab::Order>& several) {
    server.send(address_of(201), several);
    lab.run(400ms);
  }

  lab::TelephoneSetup phone_setup;
};

/// Extensions 201 and 202, registered and idle. `server.setup().voice` is read at each call.
class TwoTelephones : public WithCallServer {
 protected:
  using WithCallServer::WithCallServer;

  void SetUp() override {
    start(extension(201, caller_setup));
    start(extension(202, callee_setup));
    ASSERT_TRUE(comes_to_register(201) && comes_to_register(202));
  }

  lab::Telephone& caller() { return *lab.telephones().at(0); }
  lab::Telephone& callee() { return *lab.telephones().at(1); }

  /// 201 calls 202, which answers.
  void connect() { call(caller(), 202, callee()); }
  void hang_up() {
    caller().hang_up();
    callee().hang_up();
    lab.run(500ms);
  }

  lab::TelephoneSetup caller_setup;
  lab::TelephoneSetup callee_setup;
};

}  // namespace tests
