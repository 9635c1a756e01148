// The fixture of the tests that put telephones, on the real clock, beside real programs.
#pragma once

#include <list>
#include <string>

#include "tests/support/network_namespace.h"
#include "tests/support/system_test.h"
#include "tests/support/tap_bridge.h"

namespace tests {

/// There are two machines, each a network namespace that nothing leads out of. `lan` has the TAP
/// device "lan0", with the address 192.168.100.1/24. `pc` gets "pc0", with no address, once it is
/// cabled to a telephone. Cable "lan0" with either `start_on_tap` or `join_lab_lan`.
///
/// Without privilege the test is skipped, or fails when CI is set. So do a derived fixture's work
/// in the test, or after `InteropTest::SetUp()` has left neither `IsSkipped()` nor `HasFailure()`.
class InteropTest : public SystemTest {
 protected:
  static constexpr base::Ipv4Address kLanMachine{192, 168, 100, 1};

  InteropTest() : SystemTest({.clock = lab::Clock::real}) {}

  void SetUp() override {
    if (!lan.exists() || access("/dev/net/tun", R_OK | W_OK) != 0) {
      constexpr const char* kReason = "needs the privilege for network namespaces and TAP devices";
      ASSERT_EQ(std::getenv("CI"), nullptr) << kReason;
      GTEST_SKIP() << kReason;
    }
    lan.configure(
        "ip link set lo up && ip tuntap add lan0 mode tap && "
        "ip address add 192.168.100.1/24 dev lan0 && ip link set lan0 up");
    pc.configure("ip link set lo up");
  }

  void TearDown() override {
    SystemTest::TearDown();
    if (!HasFailure()) return;
    for (const Peer& peer : peers_) {
      std::printf("---- %s\n%s\n", peer.command().c_str(), peer.output().c_str());
    }
  }

  /// Powers on a telephone that opens "lan0" itself, and "pc0" too if it has a PC port.
  lab::Telephone& start_on_tap(lab::TelephoneSetup setup = {}) {
    const bool has_pc_port = setup.image != "orv7730m";
    setup.arguments.insert(setup.arguments.end(), {"--lan", "tap:lan0"});
    if (has_pc_port) setup.arguments.insert(setup.arguments.end(), {"--pc", "tap:pc0"});

    const NetworkNamespace::Visit visit(lan);
    lab::Telephone& phone = start(setup);
    if (has_pc_port) {
      phone.set_link(lab::Port::pc, true);  // Its answer shows that it has made the device.
      lan.configure("ip link set pc0 netns " + pc.path());
      pc.configure("ip link set pc0 up");
    }
    return phone;
  }

  /// Puts the machine `lan` on the lab's LAN, among its servers and the telephones of `start`.
  void join_lab_lan() { bridges_.emplace_back(lab, lab.lan(), lan, "lan0"); }

  /// Puts the machine `pc` behind a telephone of `start`.
  void join_pc_port(lab::Telephone& phone) {
    bridges_.emplace_back(lab, phone.pc(), pc, "pc0");
    pc.configure("ip link set pc0 up");
  }

  /// Starts a shell command on a machine. It is stopped at the end of the test.
  Peer& spawn(const NetworkNamespace& where, const std::string& command) {
    const std::string log = "peer" + std::to_string(peers_.size() + 1) + ".log";
    return peers_.emplace_back(where, command, lab.folder() / log);
  }

  /// Runs the lab until the peer's output holds the text.
  [[nodiscard]] bool comes_to_say(const Peer& peer, std::string_view text, lab::Time limit = 20s) {
    return lab.run_until([&] { return peer.has_printed(text); }, limit);
  }

  /// Runs the lab until the peer has ended. Says whether it did, and with the status 0.
  [[nodiscard]] bool ends_well(Peer& peer, lab::Time limit = 30s) {
    return lab.run_until([&] { return peer.has_ended(); }, limit) && peer.stop();
  }

  [[nodiscard]] bool succeeds(const NetworkNamespace& where, const std::string& command,
                              lab::Time limit = 30s) {
    return ends_well(spawn(where, command), limit);
  }

  /// Runs `ping` with these arguments, again and again, until it is answered.
  [[nodiscard]] bool pings(const NetworkNamespace& where, const std::string& arguments) {
    return succeeds(where, "until ping -c1 -W1 " + arguments + "; do sleep 0.1; done", 20s);
  }

  /// Runs the lab until some program on the machine has that UDP or TCP port open.
  [[nodiscard]] bool comes_to_listen(const NetworkNamespace& where, int port) {
    return succeeds(where, "until ss -Hlnut sport = :" + std::to_string(port) +
                               " | grep -q .; do sleep 0.05; done");
  }

  NetworkNamespace lan;
  NetworkNamespace pc;

 private:
  std::list<TapBridge> bridges_;
  std::list<Peer> peers_;
};

}  // namespace tests
