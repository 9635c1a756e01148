// The developer's set-up menu, driven from the shell.
#include "tests/support/menu_user.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

enum Key { kStar = 14, kEnd = 27, kOk, kUp, kDown, kLeft, kRight, kClear = 255 };

class SetupMenu : public Registered {
 protected:
  SetupMenu() : Registered({.runs_calls = false}) {}

  void SetUp() override {
    Registered::SetUp();
    phone().shell("setup_open_menu");
  }

  /// Returns what the menu printed.
  std::string operate(std::initializer_list<int> keys) {
    std::string printed;
    for (const int key : keys) printed += phone().shell("setup_operate " + std::to_string(key));
    lab.run(10ms);
    return printed;
  }
};

TEST_F(SetupMenu, BrowsesAndStoresOnlyValidValues) {
  operate({8, kEnd, kUp});
  EXPECT_THAT(phone().lcd(), ElementsAre(">7. Reboot", " 1. System Easy Wizard"));

  operate({3, 4, 1, 0, kRight, 8, kRight, 1, kOk});
  EXPECT_EQ(phone().setting("VLAN_LAN_PORT"), std::nullopt);
  operate({1, 0, kRight, 7, kRight, 1, kOk});
  EXPECT_EQ(phone().setting("VLAN_LAN_PORT"), "10 7 1");

  EXPECT_THAT(operate({1, 1, kStar, kOk, kLeft}), HasSubstr("str = 192.168.100.2\n"));
  operate({5, kOk, kEnd, kEnd});
  EXPECT_THAT(phone().setting("BLINE_ESWITCH"), testing::Optional(HasSubstr("e=192.168.100.25:")));
  EXPECT_THAT(phone().lcd(), ElementsAre(">3. Network Setup", " 4. Load & Upgrade Setup"));
}

TEST_F(SetupMenu, TakesTheLowestValuesAndGoesBackToTheItemThatWasOpen) {
  operate({3, 4, kClear, 0, kRight, 0, kRight, 0, kOk});
  EXPECT_EQ(phone().setting("VLAN_LAN_PORT"), std::nullopt) << "there is no VLAN 0";
  operate({kClear, 1, kRight, 0, kRight, 0, kOk});
  EXPECT_EQ(phone().setting("VLAN_LAN_PORT"), "1 0 0");
  EXPECT_THAT(phone().lcd(), ElementsAre(">4. VLAN(LAN Port)", " 5. VLAN(PC Port)"));

  operate({6, kClear, kOk});
  EXPECT_EQ(phone().setting("TOS_VALUE"), "30") << "an empty line holds no number";
  operate({kClear, 0, kOk});
  EXPECT_EQ(phone().setting("TOS_VALUE"), "0");
  EXPECT_THAT(phone().lcd(), ElementsAre(">6. TOS", " 1. Manual IP"));
  operate({kEnd});
  EXPECT_THAT(phone().lcd(), ElementsAre(">3. Network Setup", " 4. Load & Upgrade Setup"));
}

// The VLAN check prints the text, the three numbers it read (0 for one that is missing) and the
// length, and the numbers once more when they are valid.
TEST_F(SetupMenu, TheVlanCheckPrintsWhatItReadAndWhatItTook) {
  const std::string refused = operate({3, 4, kClear, 1, 0, kRight, 7, kOk});
  EXPECT_THAT(refused, HasSubstr("Vlan_Value = 10 7\n"));
  EXPECT_THAT(refused, HasSubstr("vlan_check before: id = 10, pri = 7, tag = 0\n"));
  EXPECT_THAT(refused, HasSubstr("vlan_valid, len = 4\n"));
  EXPECT_THAT(refused, Not(HasSubstr("vlan_check: ")));

  const std::string empty = operate({kClear, kOk});
  EXPECT_THAT(empty, HasSubstr("Vlan_Value = \n"));
  EXPECT_THAT(empty, HasSubstr("vlan_check before: id = 0, pri = 0, tag = 0\n"));
  EXPECT_THAT(empty, HasSubstr("vlan_valid, len = 0\n"));

  const std::string taken = operate({kClear, 2, kRight, 3, kRight, 1, kOk});
  EXPECT_THAT(taken, HasSubstr("Vlan_Value = 2 3 1\n"));
  EXPECT_THAT(taken, HasSubstr("vlan_check before: id = 2, pri = 3, tag = 1\n"));
  EXPECT_THAT(taken, HasSubstr("vlan_valid, len = 5\n"));
  EXPECT_THAT(taken, HasSubstr("vlan_check: id = 2, pri = 3, tag = 1\n"));
  EXPECT_EQ(phone().setting("VLAN_LAN_PORT"), "2 3 1");
}

// Each editor takes characters up to its length: 15 for an address, 20 for a number or a VLAN
// value, and for a text 31, one past the last index 29 and one more; a key beyond adds nothing.
TEST_F(SetupMenu, EachEditorTakesCharactersUpToItsLength) {
  const struct {
    std::vector<int> opening;
    int key;
    char sign;
    std::size_t length;
  } editors[] = {
      {{3, 1, 1}, 1, '1', 15},  // Network Setup, Manual IP, IP
      {{5, 2}, 7, '7', 20},     // System Server Setup, System ID
      {{3, 4}, 8, '8', 20},     // Network Setup, VLAN(LAN Port)
      {{3, 3, 1}, 0, '0', 31},  // Network Setup, PPPoE, ID
  };
  for (const auto& [opening, key, sign, length] : editors) {
    for (const int step : opening) operate({step});
    operate({kClear});
    for (std::size_t typed = 0; typed < length - 1; ++typed) operate({key});
    EXPECT_THAT(operate({key}), HasSubstr("str = " + std::string(length, sign) + "\n")) << length;
    EXPECT_THAT(operate({key}), HasSubstr("str = " + std::string(length, sign) + "\n")) << length;
    operate({kEnd, kEnd, kEnd});
  }
}

// Each key on an item's screen is traced by the screen's key function, where it has one, and by
// its editor with the text after the key; a secret is traced as stars, and its keys too.
TEST_F(SetupMenu, EachScreenTracesItsKeysAndItsEditorsText) {
  const struct {
    std::vector<int> opening;
    std::string traced;
  } screens[] = {
      {{3, 1, 1}, "RunEdit_IP(), key = 7\nstr = 7\n"},
      {{5, 2}, "RunEdit_Num(), key = 7\nstr = 7\n"},
      {{3, 3, 1}, "RunEdit_String(), key = 7\nstr = 7\n"},
      {{3, 4}, "setup_netsetup_vlan_lan_op(), key = 7\nRunEdit_VlanString(), key = 7\nstr = 7\n"},
      {{3, 5}, "setup_netsetup_vlan_pc_op(), key = 7\nRunEdit_VlanString(), key = 7\nstr = 7\n"},
      {{3, 6}, "setup_netsetup_tos_op(), key = 7\nRunEdit_Num(), key = 7\nstr = 7\n"},
      {{1, 1}, "setup_print_easysetup_manualip_op(), key = 7\nRunEdit_IP(), key = 7\nstr = 7\n"},
      {{3, 3, 2}, "RunEdit_String(), key = *\nstr = *\n"},
      {{5, 3}, "RunEdit_Num(), key = *\nstr = *\n"},
  };
  for (const auto& [opening, traced] : screens) {
    for (const int key : opening) operate({key});
    operate({kClear});
    EXPECT_THAT(operate({7}), StartsWith(traced)) << testing::PrintToString(opening);
    operate({kEnd, kEnd, kEnd});
  }
}

// Down and right step on, up and left back, both round the ends; opening the menu again leaves an
// item's screen for the main menu, which it shows for two seconds before the shell goes on.
TEST_F(SetupMenu, StepsRoundTheItemsAndOpensAgainAtTheMainMenu) {
  EXPECT_THAT(phone().lcd(), ElementsAre(">1. System Easy Wizard", " 2. System Information"));
  operate({kDown, kRight, kRight});
  EXPECT_THAT(phone().lcd(), ElementsAre(">4. Load & Upgrade Setup", " 5. System Server Setup"));
  operate({kDown, kDown, kRight});
  EXPECT_THAT(phone().lcd(), ElementsAre(">7. Reboot", " 1. System Easy Wizard"));
  operate({kDown});
  EXPECT_THAT(phone().lcd(), ElementsAre(">1. System Easy Wizard", " 2. System Information"));
  operate({kLeft, kLeft});
  EXPECT_THAT(phone().lcd(), ElementsAre(">6. Factory Reset", " 7. Reboot"));

  operate({3, 1, 1});
  EXPECT_THAT(phone().shell("setup_get_status"), HasSubstr("value = 1 "));
  const lab::Time opened = lab.now();
  EXPECT_THAT(phone().shell("setup_open_menu"), HasSubstr("2Line  setup_open_menu !!!\n"));
  EXPECT_THAT(lab.now() - opened, testing::Ge(2s));
  EXPECT_THAT(phone().shell("setup_get_status"), HasSubstr("value = 0 "));
  // The main menu kept the item that was taken last.
  EXPECT_THAT(phone().lcd(), ElementsAre(">3. Network Setup", " 4. Load & Upgrade Setup"));
}

// A developer whose screen something else has overwritten asks the menu to show itself again.
TEST_F(SetupMenu, TheShellRedrawsTheMenuOrTheOpenItemScreen) {
  const auto overwrite = [&] {
    order(lab::order::show("Seen"));
    ASSERT_TRUE(phone().shows("Seen"));
  };
  operate({kDown});
  EXPECT_THAT(phone().shell("setup_get_status"), HasSubstr("value = 0 = 0x0"));
  overwrite();
  phone().shell("setup_draw");
  lab.run(10ms);
  EXPECT_THAT(phone().lcd(), ElementsAre(">2. System Information", " 3. Network Setup"));
  overwrite();
  phone().shell("setup_print_menu");
  lab.run(10ms);
  EXPECT_THAT(phone().lcd(), ElementsAre(">2. System Information", " 3. Network Setup"));

  operate({kUp, kOk, kOk});
  EXPECT_THAT(phone().shell("setup_get_status"), HasSubstr("value = 1 = 0x1"));
  EXPECT_THAT(phone().lcd(), ElementsAre("INPUT IP ADDR & PRESS OK", "192.168.100.21"));
  overwrite();
  phone().shell("setup_draw");
  lab.run(10ms);
  EXPECT_THAT(phone().lcd(), ElementsAre("INPUT IP ADDR & PRESS OK", "192.168.100.21"));
}

// The wizard goes on with OK and back with END: from a later screen to the one before, from the
// first screen of a branch and from the server's address to the menu. Opening a branch sets its
// network mode. A digit that numbers no item takes none; the information items draw nothing, and
// only END leaves them.
TEST_F(SetupMenu, WizardGoesOnWithOkAndBackWithEndAndAnInformationItemOnlyLeaves) {
  const auto status = [&] { return phone().shell("setup_get_status"); };
  operate({0, 8});
  EXPECT_THAT(phone().lcd(), ElementsAre(">1. System Easy Wizard", " 2. System Information"));
  EXPECT_THAT(status(), HasSubstr("value = 0 "));

  operate({1, 2});
  EXPECT_EQ(phone().setting("NETWORK_MODE"), "DHCP");
  EXPECT_THAT(phone().lcd(), ElementsAre("DHCP MODE SELECTED", "PRESS OK"));
  EXPECT_THAT(operate({kOk}), HasSubstr("setup_easysetup_dhcp_op(), key = 28\n"));
  EXPECT_THAT(phone().lcd(), ElementsAre("INPUT SERVER IP ADDRESS", "192.168.100.2"));
  operate({kEnd});
  EXPECT_THAT(phone().lcd(), ElementsAre(">2. DHCP", " 3. PPPoE"));

  operate({1});
  EXPECT_EQ(phone().setting("NETWORK_MODE"), "STATIC");
  EXPECT_THAT(phone().lcd(), ElementsAre("INPUT IP ADDR & PRESS OK", "192.168.100.21"));
  EXPECT_THAT(operate({kOk}), HasSubstr("setup_print_easysetup_manualip_op(), key = 28\n"));
  EXPECT_THAT(phone().lcd(), ElementsAre("INPUT NETMASK & PRESS OK", "255.255.255.0"));
  operate({kEnd});
  EXPECT_THAT(phone().lcd(), ElementsAre("INPUT IP ADDR & PRESS OK", "192.168.100.21"));
  operate({kEnd});
  EXPECT_THAT(phone().lcd(), ElementsAre(">1. Manual IP", " 2. DHCP"));

  operate({kEnd, 2, 1, kOk});
  EXPECT_THAT(status(), HasSubstr("value = 1 "));
  EXPECT_THAT(phone().lcd(), ElementsAre(">1. Version Info", " 2. Network Info"));
  operate({kEnd});
  EXPECT_THAT(status(), HasSubstr("value = 0 "));
  EXPECT_THAT(phone().lcd(), ElementsAre(">1. Version Info", " 2. Network Info"));
  for (const int item : {2, 3}) {
    operate({item, kOk});
    EXPECT_THAT(status(), HasSubstr("value = 1 ")) << item;
    operate({kEnd});
    EXPECT_THAT(status(), HasSubstr("value = 0 ")) << item;
  }
  EXPECT_THAT(phone().lcd(), ElementsAre(">3. MAC Address", " 1. Version Info"));
}

// The last two items of the main menu act on OK: the factory reset puts the settings back and
// stays in the menu, and the reboot comes a second after the OK.
TEST_F(SetupMenu, TheLastItemsResetTheSettingsOrRebootASecondLater) {
  phone().shell(R"(sys_setenv "PHONE_PASS", "1")");
  phone().shell(R"(sys_setenv "NETWORK_MODE", "STATIC")");
  operate({6});
  EXPECT_EQ(stored(phone(), "PHONE_PASS"), "1") << "only OK resets";
  operate({kOk});
  EXPECT_EQ(stored(phone(), "PHONE_PASS"), "5873");
  EXPECT_EQ(phone().setting("NETWORK_MODE"), "DHCP");
  EXPECT_THAT(phone().shell("setup_get_status"), HasSubstr("value = 0 "));
  EXPECT_THAT(phone().lcd(), ElementsAre(">6. Factory Reset", " 7. Reboot"));

  operate({7});
  EXPECT_THAT(phone().history().resets, testing::IsEmpty()) << "only OK reboots";
  const lab::Time confirmed = lab.now();
  phone().shell("setup_operate 28");
  lab.run(2s);
  ASSERT_EQ(phone().history().resets.size(), 1U);
  EXPECT_GE(phone().history().resets[0].at - confirmed, 996ms);
  EXPECT_LE(phone().history().resets[0].at - confirmed, 1000ms);
}

// Opening an item of the network set-up stores its network mode at once, before any OK; the other
// items leave the mode as it was.
TEST_F(SetupMenu, OpeningANetworkItemStoresItsModeAtOnce) {
  const struct {
    std::vector<int> path;
    const char* mode;
  } items[] = {
      {{3, 1, 1}, "STATIC"}, {{3, 1, 2}, "STATIC"}, {{3, 1, 3}, "STATIC"}, {{3, 2}, "DHCP"},
      {{3, 3, 1}, "PPPD"},   {{3, 3, 2}, "PPPD"},   {{3, 4}, "PPPS"},      {{3, 6}, "PPPS"},
      {{1, 1}, "STATIC"},    {{1, 2}, "DHCP"},      {{1, 3}, "PPPD"},      {{4, 1}, "PPPS"},
  };
  for (const auto& [path, mode] : items) {
    phone().shell(R"(sys_setenv "NETWORK_MODE", "PPPS")");
    for (const int key : path) operate({key});
    EXPECT_THAT(phone().shell("setup_get_status"), HasSubstr("value = 1 "));
    EXPECT_EQ(phone().setting("NETWORK_MODE"), mode) << testing::PrintToString(path);
    operate({kEnd, kEnd, kEnd});
  }
}

TEST_F(SetupMenu, WizardTakesAnAccountWithoutShowingItsPassword) {
  operate({1, 3, kClear, 2, 2, 2, 2, kRight, 2, 0, 2, 3, kOk});
  EXPECT_THAT(phone().lcd(), ElementsAre("INPUT PPPoE PASSWD", "*******"));
  const std::string printed = operate({kClear, 7, 7, 8, 8, kOk});
  EXPECT_THAT(printed, HasSubstr("str = **\n"));
  EXPECT_THAT(printed, Not(HasSubstr("PT")));
  EXPECT_THAT(printed, Not(HasSubstr("key = 7")));
  EXPECT_EQ(phone().setting("ADSL_ID"), "C2023");
  EXPECT_EQ(stored(phone(), "ADSL_PASS"), "PT");
  EXPECT_EQ(phone().setting("NETWORK_MODE"), "PPPD");

  operate({kOk, kOk, kOk, kOk});
  EXPECT_TRUE(phone().has_shown("Now rebooting....."));
  EXPECT_EQ(phone().history().resets.size(), 1);
}

}  // namespace
}  // namespace tests
