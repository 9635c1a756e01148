// What every boot menu shares: the rest after a key, and where each way back leaves the mark.
#include "tests/support/menu_user.h"

namespace tests {
namespace {

// Boots a telephone into a boot menu, sends it keys at chosen moments of lab time, and judges the
// result by the two lines of the display, the console's trace or a stored setting. The timing
// tests send a key down and up as separate steps, since the menus ignore a key that follows the
// last release too closely and treat a cancel key held for a second differently. The table of ways
// back drives one test per row, which walks from the top list to a screen, goes back, and opens
// the marked item again.
const Variant k7750k{"7750K"};

// One boot menu and what its display should read. `hold` picks the menu that the telephone boots
// into and also ends the name of the test, so it must differ from row to row and be made of
// letters, digits and underscores.
struct Rest {
  const char* hold;
  /// The link test is only for the telephone that routes for its PC.
  const char* nat;
  /// A key that opens a list, and the list's first screen.
  const char* opens;
  const char* first;
  // Stands under `first`. The first down key moves just the mark, from the upper line to the
  // lower; the second moves the list up by one item and leaves the mark on the lower line.
  const char* second;
  /// The list after one down key, and after a second.
  std::array<const char*, 4> scrolled;
};

// Serves a TEST_P and a TEST_F alike. Only the former may call GetParam(): in a plain TEST_F no
// parameter is set, and googletest stops the program.
class KeyRest : public MenuTest, public testing::WithParamInterface<Rest> {
 protected:
  /// The key goes down `after` its last release, and up 100 ms later.
  void hit(const MenuUser& user, const char* key, lab::Time after) {
    // The wait comes first and nothing runs the lab after the release, so in a row of calls
    // `after` is the distance from the previous release to this press. With 70 ms the key goes
    // down 70 ms after that release and comes up at 170 ms.
    lab.run(after);
    user->key_down(key);
    lab.run(100ms);
    user->key_up(key);
  }
};

// The limit of 100 ms is tried from both sides, with 70 and 130 ms. The second down key comes 70
// ms after the release of the ignored one, but 240 ms after the last release that counted (70 +
// 100 + 70), so it is taken. Had the ignored release begun a rest of its own, the mark would still
// be on the first item there.
TEST_P(KeyRest, APressWithinATenthOfASecondOfTheLastReleaseIsIgnoredWithItsRelease) {
  const Rest& rest = GetParam();
  const MenuUser user = boot(k7750k, k7750k.setup(rest.hold, {{"NET_NAT_MODE", rest.nat}}));
  hit(user, rest.opens, 0ms);
  hit(user, "DOWN", 70ms);
  EXPECT_TRUE(user.sees(rest.first, rest.second)) << "the down key came too soon";

  // The ignored press began no rest.
  hit(user, "DOWN", 70ms);
  EXPECT_TRUE(user.sees(rest.scrolled[0], rest.scrolled[1]));
  hit(user, "DOWN", 130ms);
  EXPECT_TRUE(user.sees(rest.scrolled[2], rest.scrolled[3])) << "the rest was over";
}

const Rest kRests[] = {
    {"setup",
     "FALSE",
     "2",
     ">1. VERSION INFO",
     " 2. NETWORK INFO",
     {" 1. VERSION INFO", ">2. NETWORK INFO", " 2. NETWORK INFO", ">3. LOAD OPTION"}},
    {"linktest",
     "TRUE",
     "1",
     ">1. 100 - FULL MODE",
     " 2. 100 - HALF MODE",
     {" 1. 100 - FULL MODE", ">2. 100 - HALF MODE", " 2. 100 - HALF MODE", ">3. 10 - FULL MODE"}},
};
INSTANTIATE_TEST_SUITE_P(Both, KeyRest, testing::ValuesIn(kRests),
                         [](const auto& test) { return std::string(test.param.hold); });

TEST_F(KeyRest, HoldsInTheSelfTestToo) {
  const MenuUser user = boot(k7750k, k7750k.setup("diagnose"));
  user.press("#");
  lab.run(3s);
  user.press("#");
  ASSERT_TRUE(user.sees("[2LINE]KEY & LED TEST", "PRESS # FOR NEXT TEST"));
  // 200 ms is longer than any rest that the last "#" can have left, so this key is sure to count.
  // The keys after it repeat the pattern of the menus: 2 is ignored, 3 comes 240 ms after the
  // release of 1 and is taken, and 4 follows at 130 ms.
  hit(user, "1", 200ms);
  EXPECT_TRUE(user.sees("[2LINE]KEY & LED TEST", "DIGIT 1 KEY"));
  hit(user, "2", 70ms);
  EXPECT_TRUE(user.sees("[2LINE]KEY & LED TEST", "DIGIT 1 KEY")) << "the key came too soon";
  hit(user, "3", 70ms);
  EXPECT_TRUE(user.sees("[2LINE]KEY & LED TEST", "DIGIT 3 KEY"));
  hit(user, "4", 130ms);
  EXPECT_TRUE(user.sees("[2LINE]KEY & LED TEST", "DIGIT 4 KEY")) << "the rest was over";
}

using HeldKey = MenuTest;

// The line goes from 1234 to 123, 12, 125 and then empty. A cancel or left key on an empty line
// leaves the entry, so the title still showing proves that the long cancel did not also go back,
// and that the long left key, which removed the 4, did not act a second time.
TEST_F(HeldKey, CancelHeldForASecondEmptiesTheLineAndOtherKeysDoNotRepeat) {
  const MenuUser user = boot_setup_menu(k7750k, {{"TOS_VALUE", "1234"}});
  user.press("316");
  // The 200 ms after the release outlast the key's rest of 100 ms; with less, the next key could
  // be ignored.
  const auto hold = [&](const char* key, lab::Time held) {
    user->key_down(key);
    lab.run(held);
    user->key_up(key);
    lab.run(200ms);
  };
  hold("CANCEL", 900ms);
  EXPECT_TRUE(user.sees("INPUT TOS VALUE", "123"));
  hold("LEFT", 900ms);
  EXPECT_TRUE(user.sees("INPUT TOS VALUE", "12"));
  hold("5", 1500ms);
  EXPECT_TRUE(user.sees("INPUT TOS VALUE", "125"));
  hold("CANCEL", 1100ms);
  EXPECT_TRUE(user.sees("INPUT TOS VALUE")) << "the line is empty, and the entry still open";
  hold("4", 100ms);
  hold("LEFT", 1100ms);
  EXPECT_TRUE(user.sees("INPUT TOS VALUE"));
  user.press("7 OK");
  EXPECT_EQ(user->setting("TOS_VALUE"), "7");
}

// The trace names each key of a boot menu as it goes down, comes up and ends its rest, and says
// when a key was held for a second; the set-up menu takes passwords, so there the dial pad's keys
// go unnamed. The hook means nothing to a boot menu, which says so.
TEST_F(HeldKey, TheTraceNamesTheMenuKeysButNotTheDialPadInTheSetUpMenu) {
  // Each round gives the menu to boot, the NET_NAT_MODE that it needs, and whether the trace may
  // name a digit there.
  for (const auto& [hold, nat, digit_traced] :
       {std::tuple{"setup", "FALSE", false}, {"linktest", "TRUE", true}}) {
    const MenuUser user = boot(k7750k, k7750k.setup(hold, {{"NET_NAT_MODE", nat}}));
    user->shell(R"(dbgcmd "set sys spylevel 1")");
    // Drops what the start and the command above printed, so that the lines looked for below come
    // from the keys.
    user->history().console.clear();
    user.press("1");
    // Long enough for the rest of 100 ms to end, since its end is one of the three lines expected.
    lab.run(200ms);
    for (const char* line : {"Key Down(1)", "Key Up(1)", "REST Minimum Pressed(1)"}) {
      EXPECT_EQ(user->has_printed(line), digit_traced) << hold << ' ' << line;
    }
    // Printed in both menus: in the set-up menu it shows that the trace was on and the key
    // arrived, so the missing names mean silence about the digit and not a dead trace.
    EXPECT_TRUE(user->has_printed("uiu_menu_api()")) << hold;
    user.press("DOWN");
    lab.run(200ms);
    for (const char* line : {"Key Down(30)", "Key Up(30)", "REST Minimum Pressed(30)"}) {
      EXPECT_TRUE(user->has_printed(line)) << hold << ' ' << line;
    }
    EXPECT_FALSE(user->has_printed("Long Cancel")) << hold;
    user->key_down("CANCEL");
    lab.run(1100ms);
    // Checked before the release: the message comes while the key is still down, once the second
    // has passed.
    EXPECT_TRUE(user->has_printed("Long Cancel")) << hold;
    user->key_up("CANCEL");
    lab.run(200ms);
    user->lift();
    user->hang_up();
    EXPECT_TRUE(user->has_printed("uiu menu: unknown message(eventid: 2)\n")) << hold;
    EXPECT_TRUE(user->has_printed("uiu menu: unknown message(eventid: 3)\n")) << hold;
    user->switch_off();
  }
}

// One screen and a way back from it. `name` ends the name of the test, so it must be unique and
// free of spaces and punctuation.
struct WayBack {
  const char* name;
  /// Keys from the top list to the screen.
  std::string path;
  /// Keys that go back, after emptying the input line when `emptied`.
  std::string back;
  // Needed where `back` is CANCEL or LEFT in an entry that holds text, because there these keys
  // first remove a character. END leaves an entry whatever its line holds.
  bool emptied;
  // The display after going back. A list goes round, so the last item has the first below it, as
  // ">4. HARDWARE VERSION" has " 1. BOOTROM VERSION". The mark need not be on the item pressed:
  // from the upgrade start, item 2, it comes back on item 1.
  std::string first;
  std::string second;
  /// The first line that the OK key then shows: the marked item opens again.
  std::string reopened;
  // Last, so that a row can leave it out. PPPD gives the network list its PPPoE items, which puts
  // the password under 33, where STATIC has the netmask.
  std::string mode = "STATIC";
};

class WaysBack : public MenuTest, public testing::WithParamInterface<WayBack> {};

TEST_P(WaysBack, DrawTheParentListAndLeaveTheMarkOnTheItemThatLedThere) {
  const WayBack& way = GetParam();
  // The PPPoE name and password are filled in so that the wizard's OK can accept the name and go
  // on to the password; going back then shows "me" on the second line.
  const MenuUser user = boot_setup_menu(
      k7750k, {{"NETWORK_MODE", way.mode}, {"ADSL_ID", "me"}, {"ADSL_PASS", "mine"}});
  user.press(way.path);
  if (way.emptied) user.clear_line();
  user.press(way.back);
  EXPECT_TRUE(user.sees(way.first, way.second));
  user.press("OK");
  // Compares the first line alone, as the second may hold a value that the row does not give.
  EXPECT_EQ(user->lcd()[0], user.visible(way.reopened));
}

// clang-format off
const WayBack kWaysBack[] = {
    {"InformationList", "2", "CANCEL", false, ">2. SYSTEM INFORMATION", " 3. NETWORK SETUP", ">1. VERSION INFO"},
    {"VersionList", "21", "END", false, ">1. VERSION INFO", " 2. NETWORK INFO", ">1. BOOTROM VERSION"},
    {"BootromVersion", "211", "END", false, ">1. BOOTROM VERSION", " 2. SOFTWARE VERSION", "BOOTROM VERSION"},
    {"SoftwareVersion", "212", "CANCEL", false, ">2. SOFTWARE VERSION", " 3. DSP VERSION", "SOFTWARE VERSION"},
    {"DspVersion", "213", "OK", false, ">3. DSP VERSION", " 4. HARDWARE VERSION", "DSP VERSION"},
    {"HardwareVersion", "214", "OK", false, ">4. HARDWARE VERSION", " 1. BOOTROM VERSION", "HARDWARE VERSION"},
    {"NetworkInformationList", "22", "CANCEL", false, ">2. NETWORK INFO", " 3. LOAD OPTION", ">1. NETWORK MODE INFO"},
    {"NetmaskInformation", "223", "END", false, ">3. NETMASK INFO", " 4. GATEWAY INFO", "SYSTEM NETMASK"},
    {"NetworkModeInformation", "221", "OK", false, ">1. NETWORK MODE INFO", " 2. IP ADDRESS INFO", "SYSTEM NETWORK MODE"},
    {"AddressInformation", "222", "CANCEL", false, ">2. IP ADDRESS INFO", " 3. NETMASK INFO", "SYSTEM IP ADDRESS"},
    {"GatewayInformation", "224", "END", false, ">4. GATEWAY INFO", " 1. NETWORK MODE INFO", "SYSTEM GATEWAY"},
    {"LoadOption", "23", "CANCEL", false, ">3. LOAD OPTION", " 4. MAC ADDRESS INFO", "SYSTEM LOAD OPTION"},
    {"MacAddress", "24", "OK", false, ">4. MAC ADDRESS INFO", " 1. VERSION INFO", "SYSTEM MAC ADDRESS"},
    {"NetworkList", "3", "END", false, ">3. NETWORK SETUP", " 4. LOAD & UPGRADE SETUP", ">1. NETWORK MODE SETUP"},
    {"ModeList", "31", "CANCEL", false, ">1. NETWORK MODE SETUP", " 2. IP ADDRESS SETUP", ">1. MANUAL IP"},
    {"ManualSelected", "311", "CANCEL", false, ">1. MANUAL IP", " 2. DHCP", "MANUAL IP NETWORK"},
    {"PppoeSelected", "313", "END", false, ">3. PPPoE", " 4. VLAN(LAN Port)", "PPPoE NETWORK"},
    {"DhcpSelected", "312", "OK", false, ">2. DHCP", " 3. PPPoE", "DHCP NETWORK"},
    {"NetmaskEntry", "33", "LEFT", true, ">3. NETMASK SETUP", " 4. GATEWAY SETUP", "INPUT NETMASK & PRESS OK"},
    {"GatewayEntry", "34", "END", false, ">4. GATEWAY SETUP", " 1. NETWORK MODE SETUP", "INPUT GATEWAY & PRESS OK"},
    {"PppoePasswordEntry", "33", "CANCEL", true, ">3. PPPoE PASS SETUP", " 1. NETWORK MODE SETUP", "INPUT PPPoE PASSWD", "PPPD"},
    {"PhoneVlanList", "314", "END", false, ">4. VLAN(LAN <--> Phone)", " 5. VLAN(LAN <--> PC)", ">1. VLAN En/Disable"},
    {"PcVlanList", "315", "CANCEL", false, ">5. VLAN(LAN <--> PC)", " 6. TOS", ">1. VLAN En/Disable"},
    {"PcVlanPriorityEntry", "3153", "LEFT", true, ">3. VLAN Priority", " 1. VLAN En/Disable", "Priority(0 - 7)"},
    {"TosEntry", "316", "CANCEL", true, ">6. TOS", "7. 802.1X", "INPUT TOS VALUE"},
    {"Dot1xList", "317", "END", false, ">7. 802.1X", " 8. IP AOM SETUP", ">1. 802.1X En/Disable"},
    {"Dot1xIdEntry", "3172", "LEFT", true, ">2. 802.1X ID", " 3. 802.1X PASSWORD", "802.1X ID"},
    {"ModuleStart", "318", "CANCEL", false, " 7. 802.1X", ">8. IP AOM SETUP", "IP AOM SETUP START"},
    {"ModuleModeList", "318 OK", "END", false, "7. 802.1X", ">8. IP AOM SETUP", "IP AOM SETUP START"},
    {"UpgradeList", "4", "CANCEL", false, ">4. LOAD & UPGRADE SETUP", " 5. SYSTEM SERVER SETUP", ">1. UPGRADE TFTP SERVER"},
    {"TftpServerEntry", "41", "CANCEL", true, ">1. UPGRADE TFTP SERVER", " 2. UPGRADE START", "INPUT TFTP SVR IP ADDR"},
    {"UpgradeStart", "42", "END", false, ">1. UPGRADE TFTP SERVER", " 2. UPGRADE START", "INPUT TFTP SVR IP ADDR"},
    {"ServerList", "5", "END", false, ">5. SYSTEM SERVER SETUP", " 6. FACTORY RESET", ">1. PRIMARY SERVER SETUP"},
    {"PrimaryList", "51", "END", false, ">1. PRIMARY SERVER SETUP", " 2. SECONDARY 1st. SETUP", ">1. PRIMARY SERVER IP"},
    {"FirstSecondaryList", "52", "END", false, ">2. SECONDARY 1st. SETUP", " 3. SECONDARY 2nd. SETUP", ">1. SECONDARY 1st. IP"},
    {"SecondSecondaryList", "53", "CANCEL", false, ">3. SECONDARY 2nd. SETUP", " 4. SECONDARY 3rd. SETUP", ">1. SECONDARY 2nd. IP"},
    {"ThirdSecondaryList", "54", "CANCEL", false, ">4. SECONDARY 3rd. SETUP", " 1. PRIMARY SERVER SETUP", ">1. SECONDARY 3rd. IP"},
    {"FirstSecondaryPasswordEntry", "523", "LEFT", true, ">3. SECONDARY 1st. PASS", " 1. SECONDARY 1st. IP", "INPUT SECONDARY 1st PASS"},
    {"PrimaryIdEntry", "512", "END", false, ">2. PRIMARY SERVER ID", " 3. PRIMARY SERVER PASS", "INPUT PRIMARY SERVER ID"},
    {"PhoneSetup", "6", "CANCEL", false, ">6. PHONE SETUP", "7. FACTORY RESET", ">1. IDLE MODE"},
    {"IdleModeEntry", "61", "CANCEL", true, ">1. IDLE MODE", "", "IDLE MODE En(1)/Dis(0)"},
    {"FactoryReset", "7", "CANCEL", false, ">7. FACTORY RESET", " 8. REBOOT", ">1. FACTORY RESET"},
    {"Reboot", "8", "END", false, ">8. REBOOT", " 1. SYSTEM EASY WIZARD", ">1. REBOOT"},
    {"WizardStart", "1", "CANCEL", false, ">1. SYSTEM EASY WIZARD", " 2. SYSTEM INFORMATION", "SYSTEM EASY SETUP START"},
    {"WizardModeList", "1 OK", "END", false, ">1. SYSTEM EASY WIZARD", " 2. SYSTEM INFORMATION", "SYSTEM EASY SETUP START"},
    {"WizardAddressEntry", "1 OK 1", "LEFT", true, ">1. MANUAL IP", " 2. DHCP", "INPUT IP ADDR & PRESS OK"},
    {"WizardDhcpSelected", "1 OK 2", "CANCEL", false, ">1. MANUAL IP", " 2. DHCP", "INPUT IP ADDR & PRESS OK"},
    {"WizardSystemIdEntry", "1 OK 2 OK OK", "LEFT", true, "INPUT SERVER IP ADDRESS", "0.0.0.0", "INPUT SYSTEM ID"},
    {"ModuleAddressEntry", "318 OK 1", "END", false, ">1. MANUAL IP", " 2. DHCP", "INPUT AOM IP ADDR & PRESS OK"},
    {"ModuleServerEntry", "318 OK 2 OK", "END", false, ">1. MANUAL IP", " 2. DHCP", "INPUT AOM IP ADDR & PRESS OK"},
    {"ModuleDhcpSelected", "318 OK 2", "CANCEL", false, ">1. MANUAL IP", " 2. DHCP", "INPUT AOM IP ADDR & PRESS OK"},
    {"WizardPppoePasswordEntry", "1 OK 3 OK", "END", false, "INPUT PPPoE ID", "me", "INPUT PPPoE PASSWD"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Each, WaysBack, testing::ValuesIn(kWaysBack),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tests
