// From a new telephone to a registered one, with keys alone.
#include "lab/dhcp_server.h"
#include "tests/support/menu_user.h"

namespace tests {
namespace {

// Walks the set-up wizard by key presses, from the boot menu to the restart. The parameterised
// tests run on six variants of the telephone, share their last step in reboot(), and then judge by
// what the call server hears: the number that registers and the address it comes from. The test on
// the plain fixture follows one telephone through refused and accepted entries and compares
// screens and stored settings instead.
class Wizard : public MenuTest, public testing::WithParamInterface<Variant> {
 protected:
  static void reboot(const MenuUser& user) {
    EXPECT_TRUE(user.sees("EASY INSTALL IS END", GetParam().is_7730m() ? "PRESS SPEAKER FOR REBOOT"
                                                                       : "PRESS ENTER FOR REBOOT"));
    user.press("OK");
    EXPECT_TRUE(user->has_shown("Now rebooting....."));
  }
};

TEST_P(Wizard, SetsAStaticAddressAndAServer) {
  server.setup().admits_anyone = false;
  server.add_account({"207", "4242"});
  const MenuUser user = boot_setup_menu(GetParam());
  EXPECT_TRUE(user.sees(">1. SYSTEM EASY WIZARD", " 2. SYSTEM INFORMATION"));
  user.press("OK OK OK");
  user.enter("192.168.100.077");
  user.press("2");
  EXPECT_TRUE(user.sees("INPUT NETMASK & PRESS OK", "2"));
  user.clear_line();
  user.press("LEFT");
  EXPECT_TRUE(user.sees("INPUT IP ADDR & PRESS OK", "192.168.100.77"));
  user.press("OK");
  user.enter("255.255.255.0");
  user.enter("192.168.100.1");
  user.enter("192.168.100.2");
  user.enter("207");
  user.clear_line();
  // Typed without OK, so that the four stars can be seen before the password is confirmed.
  user.press("4242");
  EXPECT_TRUE(user.sees("INPUT SYSTEM PASSWORD", "****"));
  user.press("OK");
  reboot(user);

  ASSERT_TRUE(comes_to_register(207));
  EXPECT_EQ(server.reports().back().from.address, base::Ipv4Address(192, 168, 100, 77));
}

TEST_P(Wizard, ChoosesPlugAndPlay) {
  const MenuUser user = boot_setup_menu(GetParam());
  server.setup().admits_anyone = false;
  user.press("2 4");
  // The account's login is what the telephone shows of itself, without the dashes and in capitals,
  // so the account can only be added once the menu is up.
  std::string login = user->lcd()[1];
  std::erase(login, '-');
  std::ranges::transform(login, login.begin(), base::to_upper);
  server.add_account({.number = "208", .password = "0", .login = login});
  // No address is typed in this test: the telephone's own and the call server's both have to come
  // from here.
  const lab::DhcpServer dhcp(host, {.call_server = kServerAddress});

  user.press("OK CANCEL 1 OK UP OK");
  EXPECT_TRUE(user.sees("PNP(DHCP) MODE SELECTED", "PRESS OK"));
  user.press("OK");
  reboot(user);

  ASSERT_TRUE(comes_to_register(208));
  EXPECT_EQ(server.reports().back().from.address, base::Ipv4Address(192, 168, 100, 100));
}

using WizardEntries = MenuTest;

// Each entry refuses an empty or wrong value with its own words over the stored value, and takes
// a good one on to the next; the server's address is kept as it was typed. The last screen waits
// for OK alone.
TEST_F(WizardEntries, RefuseAndTakeEachValueOfAPppoeAccountAndAServer) {
  const Variant k7750k{"7750K"};
  const MenuUser user = boot_setup_menu(k7750k, {{"ADSL_ID", "me"},
                                                 {"ADSL_PASS", "mine"},
                                                 {"SYSTEM_IP", "10.0.0.9"},
                                                 {"PHONE_ID", "301"},
                                                 {"PHONE_PASS", "1111"},
                                                 {"PNP_ENABLE", "TRUE"}});
  user.press("OK OK 3");
  EXPECT_TRUE(user.sees("INPUT PPPoE ID", "me"));
  EXPECT_EQ(user->setting("NETWORK_MODE"), "PPPD");
  EXPECT_EQ(user->setting("PNP_ENABLE"), "FALSE");
  // The rows run in order on one telephone, each starting on the screen that the row before it
  // left. An entry is a list of keys: "22 RIGHT 3" types A with two presses, moves on and types 3,
  // which is stored as "A3". A refused row shows the stored value again.
  const struct {
    std::string entered;
    std::string first;
    std::string second;
  } steps[] = {
      {"", "INVALID PPPoE ID, RETRY", "me"},
      {"22 RIGHT 3", "INPUT PPPoE PASSWD", "****"},
      {"", "INVALID PPPoE PW, RETRY", "****"},
      {"7", "INPUT SERVER IP ADDRESS", "10.0.0.9"},
      {"1.2.3", "INVALID SYSTEM IP, RETRY", "10.0.0.9"},
      {"010.1.1.2", "INPUT SYSTEM ID", "301"},
      {"", "INVALID SYSTEM ID, RETRY", "301"},
      {"55", "INPUT SYSTEM PASSWORD", "****"},
      {"", "INPUT SYSTEM PASSWORD", "****"},
      {"9876", "EASY INSTALL IS END", "PRESS ENTER FOR REBOOT"},
  };
  for (const auto& [entered, first, second] : steps) {
    // A screen opens with the stored value on its line, which would otherwise stand before the
    // keys of the row.
    user.clear_line();
    user.press(entered + " OK");
    EXPECT_TRUE(user.sees(first, second)) << entered;
  }
  for (const auto& [name, value] : lab::Settings{{"ADSL_ID", "A3"},
                                                 {"ADSL_PASS", "7"},
                                                 {"SYSTEM_IP", "010.1.1.2"},
                                                 {"PHONE_ID", "55"},
                                                 {"PHONE_PASS", "9876"}}) {
    EXPECT_EQ(stored(*user, name), value) << name;
  }
  user.press("END CANCEL 1 DOWN");
  EXPECT_TRUE(user.sees("EASY INSTALL IS END", "PRESS ENTER FOR REBOOT"));
  EXPECT_THAT(user->history().resets, testing::IsEmpty());
  user.press("OK");
  EXPECT_TRUE(user->has_shown("Now rebooting....."));
  EXPECT_EQ(user->history().resets.size(), 1U);
}

// The printed form of a Variant becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Every, Wizard,
                         testing::Values(Variant{"7750K"}, Variant{"7750K", "KOR"},
                                         Variant{"7740K"}, Variant{"7740K", "KOR"},
                                         Variant{"7730M"}, Variant{"7730M", "KOR"}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace tests
