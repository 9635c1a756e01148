// The DHCP client against dnsmasq.
#include "tests/support/interop_test.h"

namespace tests {
namespace {

class Dnsmasq : public InteropTest {
 protected:
  Peer& serve(const std::string& options = {}) {
    Peer& server = spawn(lan,
                         "exec dnsmasq --no-daemon --conf-file=/dev/null --port=0 --interface=lan0 "
                         "--no-ping --leasefile-ro --dhcp-authoritative "
                         "--dhcp-range=192.168.100.77,192.168.100.77,1h " +
                             options);
    EXPECT_TRUE(comes_to_listen(lan, 67));
    return server;
  }
};

TEST_F(Dnsmasq, GivesALeaseAndRenewsIt) {
  // Option 58 is the renewal time: 3 seconds brings a renewal well within the 20 s allowed below.
  const Peer& server = serve("--dhcp-option=option:dns-server,192.168.100.53 --dhcp-option=58,3");
  lab::Telephone& phone = start_on_tap({.settings = {{"NETWORK_MODE", "DHCP"}}});
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  EXPECT_TRUE(comes_to_say(server, "voipdev"));
  EXPECT_TRUE(succeeds(lan, "ping -c1 -w10 192.168.100.77"));
  EXPECT_EQ(phone.setting("IPA_GATEWAY"), "192.168.100.1");
  EXPECT_EQ(phone.setting("DNS1"), "192.168.100.53");

  const auto has_renewed = [&] {
    const std::string log = server.output();
    // First and last match differ only if there are two or more; with none, both are npos and the
    // answer is false.
    return log.find("DHCPACK") != log.rfind("DHCPACK");
  };
  EXPECT_TRUE(lab.run_until(has_renewed, 20s));
  EXPECT_TRUE(phone.history().resets.empty());
}

TEST_F(Dnsmasq, PlugAndPlayIgnoresAPlainOfferAndLearnsTheCallServerFromATaggedOne) {
  Peer& plain = serve();
  lab::Telephone& phone =
      start_on_tap({.settings = {{"NETWORK_MODE", "DHCP"}, {"PNP_ENABLE", "TRUE"}}});
  ASSERT_TRUE(comes_to_print(phone, "DHCP:: Tftp server name or server IP Missed"));
  // The first server gives up port 67 before the second one needs it.
  plain.stop();
  EXPECT_TRUE(plain.has_printed("DHCPOFFER"));
  EXPECT_FALSE(plain.has_printed("DHCPREQUEST"));

  serve("--dhcp-option=66,VLM_ORV --dhcp-option=128,192.168.100.9");
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  EXPECT_EQ(phone.setting("IPA"), "192.168.100.77");
  EXPECT_EQ(phone.setting("SYSTEM_IP"), "192.168.100.9");
}

}  // namespace
}  // namespace tests
