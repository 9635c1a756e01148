// The configuration menu: its lists, its information, and every setting that it edits.
#include "lab/tftp_server.h"
#include "tests/support/menu_user.h"

namespace tests {
namespace {

// Opens the set-up menu with chosen settings, walks it by key paths from the top list, and
// compares the display, the settings and the flash with what the keys should have caused. A table
// built by every_entry() sends each editable setting through the same life: shown, refused,
// abandoned, entered, and read again after a power cycle; a second table tries the low end of the
// ranges. The remaining tests follow single behaviours through the lists, the information screens,
// the upgrade, the factory reset and the cursor. Key paths continue from the screen where the
// previous keys ended, so their order matters.
const Variant k7750k{"7750K"};
const Variant k7730m{"7730M", "KOR"};

// One setting as the menu edits it. The keys of `wrong` and `right` are key presses and not the
// text they make; `before` and `after` are the stored text.
struct Entry {
  std::string setting;
  /// The keys from the top list.
  std::string path;
  std::string title;
  std::string before;
  /// Keys for a value that is refused, and the refusal.
  std::string wrong;
  std::string refusal;
  /// Keys for a good value, and what is then stored.
  std::string right;
  std::string after;
  /// The first line of the list that the entry leads back to.
  std::string list;
  // The network list depends on it: under PPPD the path 32 leads to the PPPoE name, under STATIC
  // to the IP address. It stands last so that most rows can omit it.
  std::string mode = "STATIC";

  // What the second line shows for a stored value: a star for each character of a password, so
  // "secret" is six stars. 8021X_PWD is named apart because its name has no "PASS" in it.
  [[nodiscard]] std::string shown(const std::string& value) const {
    const bool secret = setting.find("PASS") != std::string::npos || setting == "8021X_PWD";
    return secret ? std::string(value.size(), '*') : value;
  }

  // PrintToStringParamName() makes the test's name from this, so it must print nothing but
  // letters, digits and underscores, and each setting may occur once in the table.
  friend std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    return out << entry.setting;
  }
};

std::vector<Entry> every_entry() {
  // clang-format off
  std::vector<Entry> entries{
      {"IPA", "32", "INPUT IP ADDR & PRESS OK", "10.1.1.1", "10.1.1.256",
       "INVALID IP ADDR PLEASE RETRY", "010.2.3.4", "10.2.3.4", ">2. IP ADDRESS SETUP"},
      {"SUBNET_MASK", "33", "INPUT NETMASK & PRESS OK", "255.255.255.0", "255.255.0",
       "INVALID NETMASK PLEASE RETRY", "255.0.0.0", "255.0.0.0", ">3. NETMASK SETUP"},
      {"IPA_GATEWAY", "34", "INPUT GATEWAY & PRESS OK", "10.1.1.9", "1.2.3.4.",
       "INVALID GATEWAY PLEASE RETRY", "1.2.3.4", "1.2.3.4", ">4. GATEWAY SETUP"},
      {"ADSL_ID", "32", "INPUT PPPoE ID", "old", "", "INVALID PPPoE ID, RETRY",
       "22 RIGHT 2 00 . 77777 RIGHT RIGHT 1", "A2@.S 1", ">2. PPPoE ID SETUP", "PPPD"},
      {"ADSL_PASS", "33", "INPUT PPPoE PASSWD", "secret", "", "INVALID PPPoE PW, RETRY",
       "99999999 22222222", "y2", ">3. PPPoE PASS SETUP", "PPPD"},
      {"TOS_VALUE", "316", "INPUT TOS VALUE", "8", "256", "INVALID TOS VALUE, RETRY", "255", "255",
       ">6. TOS"},
      {"8021X_ENABLE", "3171", "802.1X En(1)/Disable(0)", "0", "2", "INVALID Value, RETRY", "1", "1",
       ">1. 802.1X En/Disable"},
      {"8021X_ID", "3172", "802.1X ID", "me", "", "INVALID Value, RETRY", "33 44", "DG",
       ">2. 802.1X ID"},
      {"8021X_PWD", "3173", "802.1X PASSWORD", "mine", "", "INVALID Value, RETRY", "5 66", "5M",
       ">3. 802.1X PASSWORD"},
      {"IPA_SVR", "41", "INPUT TFTP SVR IP ADDR", "10.1.1.7", "1..2.3", "INVALID TFTP ADDR RETRY",
       "10.1.1.08", "10.1.1.08", ">1. UPGRADE TFTP SERVER"},
      {"HOTDESK_MODE", "61", "IDLE MODE En(1)/Dis(0)", "0", "2", "INVALID Value, RETRY", "1", "1",
       ">1. IDLE MODE"},
  };
  // The map pairs the ending of the setting's name with the path of its list, so LAN2PC gives
  // VLAN_ID_LAN2PC at 3152. The two ID rows share out the ends of the range: 4095 is refused for
  // one and 1 for the other. The eleven digits for the enable setting are more than 32 bits can
  // hold.
  for (const auto& [trunk, path] : lab::Settings{{"LAN2VIRT", "314"}, {"LAN2PC", "315"}}) {
    entries.insert(entries.end(), {
        {"VLAN_ENABLE_" + trunk, path + "1", "Enable(1)/Disable(0)", "0", "99999999999",
         "INVALID VALUE, RETRY", "1", "1", ">1. VLAN En/Disable"},
        {"VLAN_ID_" + trunk, path + "2", "ID(2 - 4094)", "7", trunk == "LAN2PC" ? "1" : "4095",
         "INVALID ID, RETRY", "4094", "4094", ">2. VLAN ID"},
        {"VLAN_PRI_" + trunk, path + "3", "Priority(0 - 7)", "3", "8", "INVALID PRIORITY, RETRY",
         "7", "7", ">3. VLAN Priority"}});
  }
  const std::string names[] = {"PRIMARY SERVER", "SECONDARY 1st", "SECONDARY 2nd", "SECONDARY 3rd"};
  // The first server has no number in its setting and no dot in its list items; the others have
  // both. Slot 3 gives SYSTEM_IP_3 at 531, titled "INPUT SECONDARY 2nd IP", and leads back to ">1.
  // SECONDARY 2nd. IP".
  for (int slot = 1; slot <= 4; ++slot) {
    const std::string suffix = slot == 1 ? "" : '_' + std::to_string(slot);
    const std::string path = '5' + std::to_string(slot);
    const std::string title = "INPUT " + names[slot - 1];
    const std::string item = names[slot - 1] + (slot == 1 ? "" : ".");
    // An empty password gets no message of its own, so its `refusal` is the title again, and the
    // test then shows that the entry stayed open. The star in "4*02" adds nothing to the ID.
    entries.insert(entries.end(), {
        {"SYSTEM_IP" + suffix, path + "1", title + " IP", "10.1.1.2", "192.168.1",
         slot == 1 ? "INVALID SYSTEM IP, RETRY" : "INVALID SERVER IP, RETRY",
         "010.001.001.010", "10.1.1.10", ">1. " + item + " IP"},
        {"PHONE_ID" + suffix, path + "2", title + " ID", "301", "", "INVALID SERVER ID, RETRY",
         "4*02", "402", ">2. " + item + " ID"},
        {"PHONE_PASS" + suffix, path + "3", title + " PASS", "90210", "", title + " PASS",
         "777 LEFT", "77", ">3. " + item + " PASS"}});
  }
  // clang-format on
  return entries;
}

class Setting : public MenuTest, public testing::WithParamInterface<Entry> {};

TEST_P(Setting, IsRefusedBackedOutOfEnteredAndKept) {
  const Entry& entry = GetParam();
  const MenuUser user =
      boot_setup_menu(k7750k, {{entry.setting, entry.before}, {"NETWORK_MODE", entry.mode}});
  user.press(entry.path);
  EXPECT_TRUE(user.sees(entry.title, entry.shown(entry.before)));

  // Where `wrong` is empty, the OK key is given an empty line.
  user.enter(entry.wrong);
  // A refusal puts the stored value back on the second line, except for the idle mode, whose
  // second line is then blank.
  EXPECT_TRUE(
      user.sees(entry.refusal, entry.setting == "HOTDESK_MODE" ? "" : entry.shown(entry.before)));
  // Changes the line and leaves by END. Opening the entry again must show the old value, or the
  // abandoned digit was stored.
  user.press("1 END");
  EXPECT_EQ(user->lcd()[0], user.visible(entry.list));
  user.press("OK");
  EXPECT_TRUE(user.sees(entry.title, entry.shown(entry.before)));

  user.enter(entry.right);
  EXPECT_EQ(user->lcd()[0], user.visible(entry.list));
  // Without power nothing but the flash keeps a value, so what is read after this was really
  // saved. Clearing the console makes sure that the start awaited below is not found in older
  // output.
  user->power_cycle();
  user->history().console.clear();
  EXPECT_EQ(stored(*user, entry.setting), entry.after);
  EXPECT_TRUE(comes_to_print(*user, "USER_APPLICATION")) << "it must still start";
}

INSTANTIATE_TEST_SUITE_P(Every, Setting, testing::ValuesIn(every_entry()),
                         testing::PrintToStringParamName());

// The low end of one setting's range; the table of entries tries mostly the high end.
struct Lowest {
  std::string setting;
  std::string path;
  /// The list that a value which is taken leads back to.
  std::string list;
  std::string lowest;
  /// Keys for the value just below, which is refused; none where no key can type one.
  std::optional<std::string> below;

  friend std::ostream& operator<<(std::ostream& out, const Lowest& lowest) {
    return out << lowest.setting;
  }
};

class LowestValue : public MenuTest, public testing::WithParamInterface<Lowest> {};

TEST_P(LowestValue, IsTakenAndStored) {
  const Lowest& range = GetParam();
  // The setting starts as "1", which is none of the lowest values, so finding the lowest one
  // afterwards proves that it was written.
  const MenuUser user = boot_setup_menu(k7750k, {{range.setting, "1"}});
  user.press(range.path);
  if (range.below) {
    user.enter(*range.below);
    // Any first line but the list's means that the entry is still open, which the next enter()
    // relies on, as it does not open the entry again.
    EXPECT_NE(user->lcd()[0], user.visible(range.list)) << "below the range";
    EXPECT_EQ(user->setting(range.setting), "1");
  }
  user.enter(range.lowest);
  EXPECT_EQ(user->lcd()[0], user.visible(range.list));
  EXPECT_EQ(user->setting(range.setting), range.lowest);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EachRange, LowestValue, testing::Values(
    Lowest{"TOS_VALUE", "316", ">6. TOS", "0", ""},
    Lowest{"VLAN_ENABLE_LAN2VIRT", "3141", ">1. VLAN En/Disable", "0"},
    Lowest{"VLAN_ID_LAN2VIRT", "3142", ">2. VLAN ID", "2", "1"},
    Lowest{"VLAN_PRI_LAN2VIRT", "3143", ">3. VLAN Priority", "0"},
    Lowest{"VLAN_ENABLE_LAN2PC", "3151", ">1. VLAN En/Disable", "0"},
    Lowest{"VLAN_ID_LAN2PC", "3152", ">2. VLAN ID", "2", "1"},
    Lowest{"VLAN_PRI_LAN2PC", "3153", ">3. VLAN Priority", "0"},
    Lowest{"8021X_ENABLE", "3171", ">1. 802.1X En/Disable", "0"},
    Lowest{"HOTDESK_MODE", "61", ">1. IDLE MODE", "0"},
    Lowest{"IPA_SVR", "41", ">1. UPGRADE TFTP SERVER", "0.0.0.0", "0.0.0"},
    Lowest{"SYSTEM_IP_3", "531", ">1. SECONDARY 2nd. IP", "0.0.0.0", "0.0.0"}),
    testing::PrintToStringParamName());
// clang-format on

using Configuration = MenuTest;

TEST_F(Configuration, ListsGoRoundAndRememberTheWayBack) {
  const MenuUser user = boot_setup_menu(k7730m, {{"NETWORK_MODE", "DHCP"}});
  user.press("UP");
  EXPECT_TRUE(user.sees(">8. REBOOT", " 1. SYSTEM EASY WIZARD"));
  user.press("DOWN");
  EXPECT_TRUE(user.sees(" 8. REBOOT", ">1. SYSTEM EASY WIZARD"));
  user.press("OK");
  EXPECT_TRUE(user.sees("SYSTEM EASY SETUP START", "PRESS OK WHEN SELECTED"));
  // The first CANCEL leaves the wizard. The second, at the top list, and the keys 9 and 0, which
  // name no item, must change nothing, or 3 would not open the network list. With DHCP that list
  // has one item, so DOWN comes round to it.
  user.press("CANCEL CANCEL 9 0 3 DOWN");
  EXPECT_TRUE(user.sees(">1. NETWORK MODE SETUP")) << "DHCP has no addresses to set";
  user.press("1 5 1");
  EXPECT_TRUE(user.sees("Not Support PC Port", "Press speaker"));
  user.press("OK");
  EXPECT_TRUE(user.sees(">5. VLAN(LAN <--> PC)", " 6. TOS"));
  user.press("3");
  EXPECT_TRUE(user.sees("PPPoE NETWORK", "SELECTED"));
  // Choosing PPPoE changes the parent list at once: the item for its name now follows the mode.
  user.press("OK CANCEL");
  EXPECT_TRUE(user.sees(">1. NETWORK MODE SETUP", " 2. PPPoE ID SETUP"));
  EXPECT_EQ(user->setting("PNP_ENABLE"), "FALSE");
}

TEST_F(Configuration, ShowsWhatTheTelephoneIs) {
  // The image index picks which pair of version and date is shown, here those of IMAGE2. The
  // version's digits are split in two pairs, 102 becoming 01.02, and the colons of the MAC address
  // become dashes.
  const MenuUser user = boot_setup_menu(k7750k, {{"IMAGE_INDEX", "2"},
                                                 {"IMAGE2_VER", "102"},
                                                 {"IMAGE2_DATE", "24.01.15"},
                                                 {"NETWORK_MODE", "DHCP"},
                                                 {"PNP_ENABLE", "TRUE"},
                                                 {"HWA_0", "02:00:00:0a:0b:0c"}});
  user.press("2 1 2");
  EXPECT_TRUE(user.sees("SOFTWARE VERSION", "VER. 01.02(24.01.15)"));
  // Each END goes up one list, from the version's screen to the version list and then to the
  // information list, where 2 and 1 lead to the network mode.
  user.press("END END 2 1");
  EXPECT_TRUE(user.sees("SYSTEM NETWORK MODE", "PNP(DHCP)"));
  user.press("OK CANCEL 4");
  EXPECT_TRUE(user.sees("SYSTEM MAC ADDRESS", "02-00-00-0a-0b-0c"));
  user.press("CANCEL");
  EXPECT_TRUE(user.sees(">4. MAC ADDRESS INFO", " 1. VERSION INFO"));
}

// Each information screen shows its title over the value; the netmask and gateway of a telephone
// that takes its address by DHCP are the factory ones, and a mode that has no name shows nothing.
TEST_F(Configuration, EachInformationScreenShowsItsValue) {
  // Short versions are filled with noughts to four digits: 305 reads 03.05 and 7 reads 00.07. Plug
  // and play is off because with it on the DHCP mode would read "PNP(DHCP)".
  const MenuUser user = boot_setup_menu(k7750k, {{"BOOT_VER", "305"},
                                                 {"BOOT_DATE", "b.d"},
                                                 {"DSP_VER", "1234"},
                                                 {"DSP_DATE", "d.d"},
                                                 {"IMAGE_INDEX", "1"},
                                                 {"IMAGE1_VER", "7"},
                                                 {"IMAGE1_DATE", "i.d"},
                                                 {"IPA", "10.2.3.4"},
                                                 {"SUBNET_MASK", "255.255.0.0"},
                                                 {"IPA_GATEWAY", "10.2.0.1"},
                                                 {"PNP_ENABLE", "FALSE"}});
  const struct {
    const char* mode;
    const char* keys;
    const char* title;
    const char* value;
  } screens[] = {
      {"STATIC", "2 1 1", "BOOTROM VERSION", "VERSION 03.05(b.d)"},
      {"STATIC", "2 1 2", "SOFTWARE VERSION", "VER. 00.07(i.d)"},
      {"STATIC", "2 1 3", "DSP VERSION", "VERSION 12.34(d.d)"},
      {"STATIC", "2 1 4", "HARDWARE VERSION", "VERSION 02.00"},
      {"STATIC", "2 2 1", "SYSTEM NETWORK MODE", "MANUAL"},
      {"STATIC", "2 2 2", "SYSTEM IP ADDRESS", "10.2.3.4"},
      {"STATIC", "2 2 3", "SYSTEM NETMASK", "255.255.0.0"},
      {"STATIC", "2 2 4", "SYSTEM GATEWAY", "10.2.0.1"},
      {"STATIC", "2 3", "SYSTEM LOAD OPTION", "FILE SYSTEM BOOT"},
      {"DHCP", "2 2 1", "SYSTEM NETWORK MODE", "DHCP"},
      {"DHCP", "2 2 2", "SYSTEM IP ADDRESS", "10.2.3.4"},
      {"DHCP", "2 2 3", "SYSTEM NETMASK", "255.255.255.0"},
      {"DHCP", "2 2 4", "SYSTEM GATEWAY", "192.168.100.1"},
      {"PPPD", "2 2 1", "SYSTEM NETWORK MODE", "PPPoE DYNAMIC"},
      {"PPPD", "2 2 4", "SYSTEM GATEWAY", "10.2.0.1"},
      {"PPPS", "2 2 1", "SYSTEM NETWORK MODE", "PPPoE MANUAL"},
      {"PPPX", "2 2 1", "SYSTEM NETWORK MODE", ""},
  };
  for (const auto& [mode, keys, title, value] : screens) {
    // The mode changes while the menu runs, so each screen must read the setting when it opens and
    // not once at the start.
    user->shell(std::string(R"(sys_setenv "NETWORK_MODE", ")") + mode + '"');
    user.press(keys);
    EXPECT_TRUE(user.sees(title, value)) << mode << ' ' << keys;
    // Three are enough for the deepest screen, three keys down. After "2 3" one is left over at
    // the top list, where it does nothing, so each row starts from there.
    user.press("END END END");
  }
}

// A telephone told its primary server looks for one no longer; a secondary server changes nothing.
TEST_F(Configuration, APrimaryServerTurnsPlugAndPlayOff) {
  const MenuUser user = boot_setup_menu(k7750k, {{"PNP_ENABLE", "TRUE"}});
  // The secondary server goes first, while plug and play is still on; after the primary one it is
  // off, and an unwanted change could not be seen.
  user.press("5 2 1");
  user.enter("10.1.1.6");
  EXPECT_EQ(user->setting("SYSTEM_IP_2"), "10.1.1.6");
  EXPECT_EQ(user->setting("PNP_ENABLE"), "TRUE");
  user.press("END 1 1");
  user.enter("10.1.1.5");
  EXPECT_EQ(user->setting("SYSTEM_IP"), "10.1.1.5");
  EXPECT_EQ(user->setting("PNP_ENABLE"), "FALSE");
}

// A bank that has no version shows nothing after the title's "VER. ".
TEST_F(Configuration, ShowsNoVersionForAnotherBank) {
  const MenuUser user = boot_setup_menu(k7750k, {{"IMAGE_INDEX", "3"}});
  user.press("2 1 2");
  EXPECT_TRUE(user.sees("SOFTWARE VERSION", "VER. "));
}

TEST_F(Configuration, ShowsOfAPasswordOnlyTheCharacterBeingChosen) {
  const MenuUser user = boot_setup_menu(k7730m, {{"8021X_PWD", "abc"}});
  // The three stored characters are stars, and 22 adds an A that is shown until it is settled. The
  // 3 settles it, giving four stars and a 3; RIGHT hides the 3 as well, and LEFT removes one
  // character.
  user.press("3173 22");
  EXPECT_TRUE(user.sees("802.1X PASSWORD", "***A"));
  user.press("3");
  EXPECT_TRUE(user.sees("802.1X PASSWORD", "****3"));
  user.press("RIGHT");
  EXPECT_TRUE(user.sees("802.1X PASSWORD", "*****"));
  user.press("LEFT");
  EXPECT_TRUE(user.sees("802.1X PASSWORD", "****"));
}

TEST_F(Configuration, ATextEntryTakesThirtyOneCharacters) {
  const MenuUser user = boot_setup_menu(k7750k, {{"NETWORK_MODE", "PPPD"}, {"ADSL_ID", "me"}});
  user.press("32");
  std::string typed;
  // Ones and noughts alternate because the same key pressed again would change the character being
  // chosen instead of adding one. Of the 34 typed, the last three are dropped.
  for (int i = 0; i < 34; ++i) typed += i % 2 == 0 ? '1' : '0';
  user.enter(typed);
  EXPECT_EQ(user->setting("ADSL_ID"), typed.substr(0, 31));
}

TEST_F(Configuration, UpgradesFromTheServerThatWasEnteredOrReturnsToItsList) {
  lab::TftpServer tftp(host);
  const MenuUser user = boot_setup_menu(k7750k, static_address(address_of(201)));
  user.press("4 1");
  EXPECT_TRUE(user.sees("INPUT TFTP SVR IP ADDR", "0.0.0.0"));
  user.enter("192.168.100.2");
  // The server has no files yet, so this upgrade starts, fails and comes back to the list.
  user.press("2 OK");
  EXPECT_TRUE(user->has_shown("NOW UPGRADE START !!!"));
  ASSERT_TRUE(comes_to_show(*user, ">1. UPGRADE TFTP SERVER"));
  lab.run(200ms);

  // Each file leads to the next: the first names the directory desk, the second gives this model
  // k5 within it, and the third names the image, which is thus fetched from desk/k5/app.img. All
  // of them must be in place before the upgrade is started again.
  tftp.put("loadrun.ini", "[ORV77XX]=desk");
  tftp.put("desk/orvpath.ini", "[COMPANY]=Us\n[ORV7750K]=k5");
  tftp.put("desk/k5/orvfile.ini", "[PROGRAM]=MAINAPP\n[MAINAPP]=app.img");
  tftp.put("desk/k5/app.img", Image().file());
  user.press("2 OK");
  EXPECT_TRUE(comes_to_show(*user, "NOW REBOOTING ...", 120s));
  lab.run(2s);
  // A single reset in the whole history also shows that the failed upgrade caused none.
  EXPECT_EQ(user->history().resets.size(), 1);
  EXPECT_EQ(user->setting("IMAGE_INDEX"), "2");
}

// The upgrade is then marked as running, so that the keys are not passed on until the reboot a
// second later. The font display shows the boot menu's texts cell by cell, 17 characters whole.
TEST_F(Configuration, AFinishedUpgradeTakesNoKeyUntilItRebootsASecondLater) {
  lab::TftpServer tftp(host);
  tftp.put("loadrun.ini", "[ORV77XX]=desk");
  tftp.put("desk/orvpath.ini", "[COMPANY]=Us\n[ORV7750K]=k5");
  tftp.put("desk/k5/orvfile.ini", "[PROGRAM]=MAINAPP\n[MAINAPP]=app.img");
  tftp.put("desk/k5/app.img", Image().file());
  lab::Settings settings = static_address(address_of(201));
  // With the server among the settings from the start, 2 and OK begin the upgrade with nothing to
  // enter first.
  settings["IPA_SVR"] = "192.168.100.2";
  const MenuUser user = boot_setup_menu({"7750K", "KOR"}, settings);
  user.press("4 2 OK");
  ASSERT_TRUE(comes_to_show(*user, "UPGRADE FINISHED", 120s));
  EXPECT_THAT(user->lcd(), testing::ElementsAre("UPGRADE FINISHED", "NOW REBOOTING ..."));
  // Until the reboot a second later, the keys are not passed on.
  const lab::Time finished = lab.now();
  // In a menu that still took keys, END would go back and change the display.
  user->press("END");
  EXPECT_TRUE(user->has_printed("Not send a message 'UIU_EVENT_KEY_DONW'\n"));
  EXPECT_THAT(user->lcd(), testing::ElementsAre("UPGRADE FINISHED", "NOW REBOOTING ..."));
  lab.run(2s);
  ASSERT_EQ(user->history().resets.size(), 1);
  // `finished` is read once the text has been seen, so it can be a little late but not early,
  // which shortens the measured second; hence the wider margin below it.
  EXPECT_THAT(user->history().resets[0].at - finished,
              testing::AllOf(testing::Ge(800ms), testing::Le(1100ms)));
}

TEST_F(Configuration, FactoryResetRestoresTheSettingsAndKeepsTheTelephonesIdentity) {
  // clang-format off
  lab::Settings factory{
      {"IPA", "192.168.100.10"}, {"SUBNET_MASK", "255.255.255.0"}, {"IPA_GATEWAY", "192.168.100.1"},
      {"IPA_SVR", "192.168.100.11"}, {"NETWORK_MODE", "DHCP"}, {"TRAP_IP", "192.168.100.20"},
      {"HOTDESK_MODE", "0"}, {"HOTDESK_ID", "0"}, {"HOTDESK_PW", "0"}, {"CURRENT_SVR", "1"},
      {"PNP_ENABLE", "TRUE"}, {"8021X_ENABLE", "0"}, {"8021X_ID", "0"}, {"8021X_PWD", "0"},
      {"ADSL_ID", "vorlish"}, {"ADSL_PASS", "vorlish"}, {"NET_NAT_MODE", "FALSE"}, {"TOS_VALUE", "0"},
      {"SEND_LOG_ENABLE", "DISABLE"}, {"SEND_LOG_SERVER", "0.0.0.0"}, {"SAVE_LOG_ENABLE", "ENABLE"}};
  // clang-format on
  for (const std::string slot : {"", "_2", "_3", "_4"}) {
    factory.insert(
        {{"SYSTEM_IP" + slot, "0.0.0.0"}, {"PHONE_ID" + slot, "0"}, {"PHONE_PASS" + slot, "5873"}});
  }
  for (const std::string trunk : {"LAN2VIRT", "LAN2PC"}) {
    factory.insert(
        {{"VLAN_ENABLE_" + trunk, "0"}, {"VLAN_ID_" + trunk, "2"}, {"VLAN_PRI_" + trunk, "0"}});
  }
  // What the reset must leave alone. None of these names is among the factory settings, so the two
  // maps can be joined later without one hiding the other.
  const lab::Settings kept{{"HWA_0", "02:00:00:00:07:ff"}, {"IMAGE_INDEX", "2"}, {"DSP_VER", "77"}};
  lab::Settings used = kept;
  // "3" is the factory value of none of them, so a setting that the reset missed would show.
  // merge() adds only names that are not there yet, so the address does not replace a "3".
  for (const auto& [name, value] : factory) used[name] = "3";
  used.merge(static_address({10, 9, 8, 7}));
  const MenuUser user = boot_setup_menu(k7750k, used);

  // The configuration record too goes back to its factory values.
  const auto handset_volume = [&] {
    // Cuts out the one line from the name to the end of the line. If the name were not printed,
    // substr() would throw and fail the test.
    const std::string shown = user->shell(R"(dbgcmd "show sys")");
    const std::size_t at = shown.find("hs_txvol");
    return shown.substr(at, shown.find('\n', at) - at);
  };
  const std::string factory_volume = handset_volume();
  user->shell(R"(dbgcmd "set sys hs_txvol 9")");
  // If 9 were the factory volume, the comparison at the end would pass without any reset.
  ASSERT_NE(handset_volume(), factory_volume);

  const std::string images = flash_of(*user, kImageSections);
  user.press("7 1");
  EXPECT_TRUE(user->has_shown("FACTORY RESET NOW"));
  EXPECT_TRUE(comes_to_show(*user, ">1. SYSTEM EASY WIZARD"));
  factory.insert(kept.begin(), kept.end());
  factory.insert(
      {{"HWA_1", "02:00:00:00:07:00"},
       {"BLINE_MAC0", "cpmac(0,0)host:file e=192.168.100.10:ffffff00 g=192.168.100.1"},
       {"BLINE_MAC1", "cpmac(1,0)host:file e=192.168.100.1:ffffff00"},
       {"BLINE_ESWITCH", "esw(3,0)host:file e=192.168.100.10:ffffff00 g=192.168.100.1"}});
  for (const auto& [name, value] : factory) EXPECT_EQ(stored(*user, name), value) << name;
  // Compared as a truth value, so that a failure does not print the whole contents of the flash.
  EXPECT_TRUE(flash_of(*user, kImageSections) == images);
  EXPECT_EQ(handset_volume(), factory_volume);
  EXPECT_THAT(user->history().resets, testing::IsEmpty());
}

// The cursor is on in every entry, also while it refuses a value, and off in the lists and
// notices; an entry whose line is cleared by a held cancel writes from the start of the second
// line again. The idle mode's refusal alone has the cursor off.
TEST_F(Configuration, TheCursorIsOnInTheEntriesAndOffElsewhere) {
  const Variant korean{"7750K", "KOR"};
  const MenuUser user = boot_setup_menu(korean, {{"HOTDESK_MODE", "0"}, {"TOS_VALUE", "7"}});
  constexpr int kCursor = 2;
  constexpr int kAddress = 8;
  constexpr int kSecondLine = 64;
  // The steps form one walk, each starting where the last ended. The stored TOS value is a single
  // 7, so the first LEFT empties the line with the entry still open, and the second goes back to
  // the list.
  const struct {
    /// None to hold the cancel key.
    std::optional<std::string> keys;
    std::string first_line;
    bool cursor;
  } steps[] = {
      {"3", ">1. NETWORK MODE SETUP", false},
      {"DOWN UP", ">1. NETWORK MODE SETUP", false},
      {"2", "INPUT IP ADDR & PRESS OK", true},
      {"5", "INPUT IP ADDR & PRESS OK", true},
      {{}, "INPUT IP ADDR & PRESS OK", true},
      {"1.2 OK", "INVALID IP ADDR PLEASE RETRY", true},
      {"END", ">2. IP ADDRESS SETUP", false},
      {"1 6", "INPUT TOS VALUE", true},
      {"LEFT", "INPUT TOS VALUE", true},
      {"LEFT", ">6. TOS", false},
      {"END END 2 1 1", "BOOTROM VERSION", false},
      {"END END END 1", "SYSTEM EASY SETUP START", false},
      {"OK 2", "DHCP MODE SELECTED", false},
      {"OK", "INPUT SERVER IP ADDRESS", true},
      {"OK", "INPUT SYSTEM ID", true},
      {"END END END 6 1", "IDLE MODE En(1)/Dis(0)", true},
      {"LEFT 2 OK", "INVALID Value, RETRY", false},
      {"END", ">1. IDLE MODE", false},
  };
  for (const auto& [keys, first_line, cursor] : steps) {
    if (keys) {
      user.press(*keys);
    } else {
      user.clear_line();
      EXPECT_EQ(font_register(*user, kAddress), kSecondLine);
    }
    const std::string step = keys.value_or("CANCEL held");
    // Makes sure that the walk is on the expected screen, as otherwise the cursor would be judged
    // for another one.
    EXPECT_EQ(user->lcd()[0], user.visible(first_line)) << step;
    EXPECT_EQ(font_register(*user, kCursor), cursor ? 5 : 0) << step;
  }
}

}  // namespace
}  // namespace tests
