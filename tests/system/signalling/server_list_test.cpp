// The shell's routines that store the server, the login and the network settings.
#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using ServerList = Registered;
using testing::HasSubstr;

TEST_F(ServerList, WhatTheShellStoresIsUsedAtTheNextStart) {
  phone().shell(R"(setServer "192.168.100.2", "250", "1234")");
  phone().shell(R"(setNetworkIP "192.168.100.77", "192.168.100.1", "255.255.255.0", "0.0.0.0")");
  phone().shell(R"(setNetworkIP "nonsense", "192.168.100.1", "255.255.255.0", "0.0.0.0")");
  server.add_account({.number = "250", .password = "1234"});
  phone().power_cycle();
  ASSERT_TRUE(comes_to_register(250));
  EXPECT_EQ(server.reports().back().from.address, base::Ipv4Address(192, 168, 100, 77));
}

TEST_F(ServerList, SlotsAndModesOutOfRangeFallBack) {
  const std::pair<const char*, const char*> modes[] = {
      {"2", "DHCP"}, {"4", "PPPS"}, {"9", "STATIC"}};
  for (const auto& [number, name] : modes) {
    phone().shell(std::string("setNetworkMode ") + number);
    EXPECT_EQ(phone().setting("NETWORK_MODE"), name);
  }
  phone().shell("save_current_server_index 3");
  phone().shell("save_current_server_index 7");
  EXPECT_EQ(phone().setting("CURRENT_SVR"), "1");
  phone().shell(R"(sys_setenv "IMAGE_INDEX", "3")");
  EXPECT_THAT(phone().shell("getCurrentImageVersion"), HasSubstr("99.99"));
}

}  // namespace
}  // namespace tests::signalling
