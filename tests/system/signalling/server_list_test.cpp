// The shell's routines that store the server, the login and the network settings.
#include <array>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using ServerList = Registered;
using testing::HasSubstr;

// The stored values are proved by a power cycle: the telephone has to register as 250 with the
// password 1234, so the account is added to the server before the restart.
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
  // Slot 3 is stored first so that the fallback shows: 7 is no slot, and the setting must move
  // from 3 to 1.
  phone().shell("save_current_server_index 3");
  phone().shell("save_current_server_index 7");
  EXPECT_EQ(phone().setting("CURRENT_SVR"), "1");
  phone().shell(R"(sys_setenv "IMAGE_INDEX", "3")");
  EXPECT_THAT(phone().shell("getCurrentImageVersion"), HasSubstr("99.99"));
}

/// What the shell says a routine returned: the number, or the text between its quotes.
std::string returned(lab::Telephone& phone, const std::string& line) {
  // The last "value = " counts, so text that the routine itself prints earlier cannot be taken for
  // its result.
  const std::string said = phone.shell(line);
  const std::size_t at = said.rfind("value = ");
  // "none" equals no result that these tests expect, so a missing value fails the comparison.
  if (at == std::string::npos) return "none";
  std::string value = said.substr(at + 8);
  // The search for the closing quote starts behind the opening one: for "0103" in quotes it is
  // found at 5, which gives a length of 4.
  if (value.starts_with('"')) return value.substr(1, value.find('"', 1) - 1);
  // A number ends at the first blank; without one, find gives npos and substr takes all the rest.
  return value.substr(0, value.find(' '));
}

// A null value removes the key, so a test can tell a missing setting from one that is stored.
void set(lab::Telephone& phone, const std::string& key, const char* value) {
  phone.shell(value == nullptr ? "sys_unsetenv \"" + key + '"'
                               : "sys_setenv \"" + key + "\", \"" + value + '"');
}

// After a slot comes the next configured one, in the order 1, 2, 3, 4, 1; when none is, the same.
TEST_F(ServerList, TheNextServerIsTheNextConfiguredSlotInTurn) {
  // In the first case only slots 1 and 3 are configured: after 1, slot 2 is skipped and 3 follows;
  // after 3, slot 4 is skipped and the turn wraps to 1. A single configured slot follows itself,
  // and with none the number asked about comes back, even 9.
  const struct {
    std::array<const char*, 4> addresses;  ///< Null: missing.
    std::array<int, 5> next;               ///< After slots 1 to 4, and after slot 9.
  } cases[] = {
      {{"192.168.100.2", "0.0.0.0", "192.168.100.4", "0.0.0.0"}, {3, 3, 1, 1, 3}},
      {{"0.0.0.0", "192.168.100.3", "0.0.0.0", nullptr}, {2, 2, 2, 2, 2}},
      {{"0.0.0.0", "0.0.0.0", nullptr, "0.0.0.0"}, {1, 2, 3, 4, 9}},
      {{"192.168.100.2", "192.168.100.3", "192.168.100.4", "192.168.100.5"}, {2, 3, 4, 1, 2}},
  };
  const char* const keys[] = {"SYSTEM_IP", "SYSTEM_IP_2", "SYSTEM_IP_3", "SYSTEM_IP_4"};
  for (const auto& [addresses, next] : cases) {
    // All four keys are written or removed for each case, so no address is left over from the case
    // before.
    for (std::size_t slot = 0; slot < 4; ++slot) set(phone(), keys[slot], addresses[slot]);
    // A slot that does not exist is looked past as the primary.
    for (const int slot : {1, 2, 3, 4, 9}) {
      // Slots 1 to 4 use entries 0 to 3 of next; min turns 9 into 5, which picks entry 4.
      EXPECT_EQ(returned(phone(), "next_server_check " + std::to_string(slot)),
                std::to_string(next[std::min(slot, 5) - 1]))
          << addresses[0] << " " << addresses[1] << ", after " << slot;
    }
  }
}

TEST_F(ServerList, TheSlotInUseTheModeTheLoginAndTheVersionAreReadAndWritten) {
  // Each slot differs from the one before, so a store without effect would be noticed, and the
  // round ends on slot 1.
  for (const char* slot : {"2", "3", "4", "1"}) {
    phone().shell(std::string("save_current_server_index ") + slot);
    EXPECT_EQ(phone().setting("CURRENT_SVR"), slot);
    EXPECT_EQ(returned(phone(), "get_current_server_index"), slot);
  }
  set(phone(), "PNP_ENABLE", "TRUE");
  // Choosing PPPD also switches plug and play off, which is why PNP_ENABLE was set to TRUE
  // beforehand.
  phone().shell("setNetworkMode 3");
  EXPECT_EQ(phone().setting("NETWORK_MODE"), "PPPD");
  EXPECT_EQ(phone().setting("PNP_ENABLE"), "FALSE");
  // The mode is PPPD at this point, so the fallback of the unknown 5 to STATIC is a visible
  // change.
  phone().shell("setNetworkMode 5");
  EXPECT_EQ(phone().setting("NETWORK_MODE"), "STATIC");

  const std::pair<const char*, const char*> modes[] = {
      {"STATIC", "1"}, {"DHCP", "2"}, {"PPPD", "3"}, {"PPPS", "4"}, {"dhcp", "1"}, {nullptr, "1"}};
  // Reading is the reverse of setNetworkMode and minds the case of letters: "dhcp" is not
  // recognised and, like a missing setting, reads as 1, the number of STATIC.
  for (const auto& [mode, number] : modes) {
    set(phone(), "NETWORK_MODE", mode);
    EXPECT_EQ(returned(phone(), "getNetworkMode"), number) << (mode ? mode : "missing");
  }
  set(phone(), "NETWORK_MODE", "STATIC");

  const std::pair<const char*, const char*> hot_desk[] = {
      {"1", "1"}, {"0", "0"}, {"2", "0"}, {nullptr, "0"}};
  // Only "1" turns the mode on; another number or a missing setting counts as off.
  for (const auto& [mode, on] : hot_desk) {
    set(phone(), "HOTDESK_MODE", mode);
    EXPECT_EQ(returned(phone(), "isHotdeskMode"), on) << (mode ? mode : "missing");
  }
  set(phone(), "HOTDESK_MODE", "0");

  // The passwords are secrets, which the shell does not show.
  EXPECT_EQ(returned(phone(), R"(setHotdeskLoginInfo "4711", "0815")"), "1");
  EXPECT_EQ(phone().setting("HOTDESK_ID"), "4711");
  // Clearing leaves "0" as the user's number.
  phone().shell("clearHotdeskLoginInfo");
  EXPECT_EQ(phone().setting("HOTDESK_ID"), "0");
  EXPECT_EQ(returned(phone(), R"(setPPPoE "dsl-user", "dsl-pass")"), "1");
  EXPECT_EQ(phone().setting("ADSL_ID"), "dsl-user");

  set(phone(), "IMAGE1_VER", "0103");
  set(phone(), "IMAGE2_VER", "0207");
  const std::pair<const char*, const char*> versions[] = {
      {"1", "0103"}, {"2", "0207"}, {"0", "99.99"}, {"3", "99.99"}};
  // Banks 1 and 2 each give their own stored version; any other index tried here gives 99.99.
  for (const auto& [bank, version] : versions) {
    set(phone(), "IMAGE_INDEX", bank);
    EXPECT_EQ(returned(phone(), "getCurrentImageVersion"), version) << bank;
  }
  set(phone(), "IMAGE2_VER", "");
  set(phone(), "IMAGE_INDEX", "2");
  EXPECT_EQ(returned(phone(), "getCurrentImageVersion"), "99.99");

  // What cannot be stored is not reported as stored.
  phone().fault("flash-stuck");
  // The fault stays on until the test ends, so these calls come after all those that must store
  // something. The same routines returned 1 above, and 0 now reports the failure.
  EXPECT_EQ(returned(phone(), R"(setPPPoE "other", "other")"), "0");
  EXPECT_EQ(returned(phone(), R"(setHotdeskLoginInfo "4712", "0816")"), "0");
  EXPECT_EQ(returned(phone(), R"(setServer "192.168.100.2", "250", "1234")"), "0");
}

}  // namespace
}  // namespace tests::signalling
