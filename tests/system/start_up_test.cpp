// From power-on to "NETWORK CONNECT": the lines, the screens, the boot keys and the settings.
#include <array>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "lab/dhcp_server.h"
#include "lab/ip_host.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::Optional;

constexpr base::Ipv4Address kAddress{192, 168, 100, 10};

// Shared base of the start tests. The helpers look at the phone from outside: at its console text,
// its stored settings and its answers on the network.
class StartUp : public SystemTest {
 protected:
  // Waits for the line that these tests take as the end of a full start. The check is an EXPECT
  // because the function returns a reference, and an ASSERT can only leave a void function. After
  // a timeout the caller therefore still gets the phone and runs on with one failure recorded.
  lab::Telephone& start_connected(const lab::TelephoneSetup& setup) {
    lab::Telephone& phone = start(setup);
    EXPECT_TRUE(comes_to_print(phone, "[BOOTMSG] RTP: Task created."));
    return phone;
  }

  // Checks the order, not the completeness: other output may stand between two entries. Each
  // search resumes where the previous match began, so neighbouring entries may lie in the same
  // console line. A failed ASSERT ends only this helper, and the calling test goes on.
  static void expect_in_order(const lab::Telephone& phone, std::vector<std::string> lines) {
    std::size_t position = 0;
    for (const std::string& line : lines) {
      position = phone.console().find(line, position);
      ASSERT_NE(position, std::string::npos) << line;
    }
  }

  // Checks only the keys listed; further settings on the phone do not matter. Optional() fails for
  // a key that is not stored, so an absent setting is never taken for an empty one.
  static void expect_settings(lab::Telephone& phone, const lab::Settings& expected) {
    for (const auto& [key, value] : expected)
      EXPECT_THAT(phone.setting(key), Optional(value)) << key;
  }

  bool answers_ping(lab::Lan& lan, base::Ipv4Address address) {
    lab::IpHost neighbour(lan, base::Ipv4Address(address.value ^ 0x80U));
    neighbour.ping(address);
    return lab.run_until([&] { return neighbour.echo_replies() == 1; }, 1s);
  }
};

TEST_F(StartUp, ANewFlashPrintsItsStepsAndComesUpAtTheBuiltInAddress) {
  lab::Telephone& phone = start_connected({});
  expect_in_order(
      phone, {"[BOOTMSG] No Parameter : SYSTEM_IP", "watchdog_timer create success[ret=0]",
              "BSP version 4.1/0.3.", "ESWITCH Bootline NULL",
              "bring esw3 inet add 192.168.1.3 netmask 0xfffffe00 up.",
              "[BOOTMSG] Attached TCP/IP interface to esw unit 3", "USER_APPLICATION... run",
              "[BOOTMSG] MXP environment is created.", "[BOOTMSG] Parameter empty : PNP_ENABLE",
              "[BOOTMSG] DSP: Success to download dsp Image.",
              "[BOOTMSG] IPV6: Success initalized(SWTICH Mode).",
              "[BOOTMSG] Operation mode is Static", "[BOOTMSG] Shell priority set to low !!!"});
  EXPECT_TRUE(phone.has_shown("NETWORK CONNECT"));
  EXPECT_TRUE(answers_ping(lab.lan(), {192, 168, 1, 3}));

  // Only the values of the lamp changes are kept, without their times. ElementsAre demands exactly
  // three changes in this order, so an extra flicker fails as well as a wrong last state.
  std::vector<int> colours;
  for (const auto& change : phone.history().lamps["F01"]) colours.push_back(change.value);
  EXPECT_THAT(colours, ElementsAre(1, 2, 0));

  // None of these was given to the phone, so each value has to come from the defaults that the
  // first start stores.
  expect_settings(phone, {{"IPA", "192.168.1.3"},
                          {"SUBNET_MASK", "255.255.254.0"},
                          {"IPA_GATEWAY", "192.168.1.1"},
                          {"ADSL_ID", "Anonymous"},
                          {"SYSTEM_IP_4", "0.0.0.0"},
                          {"VLAN_ID_LAN2PC", "2"},
                          {"TOS_VALUE", "30"},
                          {"CURRENT_SVR", "1"},
                          {"HOTDESK_ID", "0"}});

  // The second start has to find what the first one stored. Without clearing the console, the old
  // text would satisfy the wait at once, and the old "No Parameter" lines would fail the checks
  // below.
  phone.history().console.clear();
  phone.power_cycle();
  ASSERT_TRUE(comes_to_print(phone, "[BOOTMSG] RTP: Task created."));
  EXPECT_THAT(phone.console(), Not(HasSubstr("No Parameter")));
  EXPECT_THAT(phone.console(), Not(HasSubstr("Parameter empty : PNP_ENABLE")));
}

TEST_F(StartUp, EachModelShowsItsNameOnEitherDisplay) {
  // The first two rows show that the board setting picks the name within one image. The third
  // shows that the orv7730m image keeps its own name although the setting says 7750K.
  const std::tuple<const char*, const char*, const char*> models[] = {
      {"orv7750k", "7750K", "ORV7750K"},
      {"orv7750k", "7740K", "ORV7740K"},
      {"orv7730m", "7750K", "ORV7730M"}};
  for (const auto& [image, board, name] : models) {
    for (const char* lcd : {"ENG", "KOR"}) {
      lab::Telephone& phone =
          start({.image = image, .settings = {{"BOARD_TYPE", board}, {"LCD_TYPE", lcd}}});
      // The maker's row ends the wait; the next check then compares the whole display, so the
      // model name must stand alone in the first row.
      ASSERT_TRUE(comes_to_show(phone, "QUINTARELL")) << name << ' ' << lcd;
      EXPECT_THAT(phone.lcd(), ElementsAre(name, "QUINTARELL"));
      // Each of the six combinations gets a phone of its own, and only one of them is switched on
      // at a time.
      phone.switch_off();
    }
  }
}

// The board hands over to the application half a second after it is ready, so that the
// operating system's own tasks have settled first.
TEST_F(StartUp, TheApplicationStartsHalfASecondAfterTheBoard) {
  const lab::Telephone& phone = start({});
  ASSERT_TRUE(comes_to_print(phone, "USER_APPLICATION... run"));
  // Time is taken from the lab's clock when the line is seen. The window of 500 to 510 ms catches
  // a missing delay as well as one that is too long.
  const lab::Time ready = lab.now();
  ASSERT_TRUE(comes_to_print(phone, "[BOOTMSG] MXP environment is created."));
  EXPECT_GE(lab.now() - ready, 500ms);
  EXPECT_LE(lab.now() - ready, 510ms);
}

// The shell tells the facts that the start settled: the interfaces of the network type, the
// display, the board and the clocks, the bus running at half the processor's rate.
TEST_F(StartUp, TheShellTellsTheFactsOfTheBoard) {
  // Each row pairs three settings with the facts they must lead to. In NAT mode the switch driver
  // gives way to the MAC drivers. The orv7730m image lists only unit 0 and reports board type 0
  // even with BOARD_TYPE set to 7750K, while the same setting gives type 1 on orv7750k.
  const struct {
    const char* image;
    const char* nat;
    const char* lcd;
    const char* board;
    const char* interfaces;
    const char* network_type;
    const char* board_type;
  } boards[] = {
      {"orv7750k", "FALSE", "KOR", "7750K", "\t\t- Ethernet Switch Driver\n", "0", "1"},
      {"orv7750k", "TRUE", "ENG", "7740K", "\t\t- CPMAC(Unit 0)\n\t\t- CPMAC(Unit 1)\n", "1", "0"},
      {"orv7730m", "TRUE", "KOR", "7750K", "\t\t- CPMAC(Unit 0)\n", "1", "0"},
  };
  for (const auto& [image, nat, lcd, board, interfaces, network_type, board_type] : boards) {
    lab::Telephone& phone =
        start({.image = image,
               .settings = {{"NET_NAT_MODE", nat}, {"LCD_TYPE", lcd}, {"BOARD_TYPE", board}}});
    ASSERT_TRUE(comes_to_print(phone, "USER_APPLICATION... run")) << image << ' ' << nat;
    const std::string info = phone.shell("psp_build_info");
    std::smatch clocks;
    // The two groups catch the processor and bus clocks as printed, with one decimal. The pattern
    // is anchored at the start, so nothing may precede the version line in the answer.
    ASSERT_TRUE(std::regex_search(info, clocks,
                                  std::regex("^\n\tPSP4\\.1V running on Unknown Board\\.\n"
                                             "\tMIPS Running at ([0-9]+\\.[0-9]) MHz\\.\n"
                                             "\tVBUS Running at ([0-9]+\\.[0-9]) MHz\\.\n")))
        << info;
    // The lab's board has the processor on clock 0, which the boot loader leaves at 165 MHz.
    EXPECT_EQ(clocks[1], "165.0");
    // Both figures are rounded to one decimal, hence the tolerance: at 165.0 MHz the bus should
    // read 82.5, and twice that is compared with the processor clock.
    EXPECT_NEAR(std::stod(clocks[2]) * 2, std::stod(clocks[1]), 0.1);
    // The text is searched for as one piece, so the interface lines must stand directly between
    // the heading and the keypad driver. An interface too many breaks the match just as a missing
    // one does.
    EXPECT_THAT(info, HasSubstr(std::string("\tThe following modules are included in this build "
                                            ": \n") +
                                interfaces +
                                "\t\t- Keypad Driver\n\t\t- LCD Driver\n"
                                "\n\tPSP VxWorks image built with bootloader env support\n"))
        << image << ' ' << nat;
    EXPECT_THAT(phone.shell("print_lcd_type"),
                HasSubstr(std::string("\n##BOARD_LCD_TYPE = ") + lcd + "##\n"));
    // The space after the number is part of the match and keeps an expected 1 from being found in
    // a value such as 10.
    EXPECT_THAT(phone.shell("ORV77XX_get_network_type"),
                HasSubstr(std::string("value = ") + network_type + " "));
    EXPECT_THAT(phone.shell("sysBoard_Type_Get"),
                HasSubstr(std::string("value = ") + board_type + " "));
    // Making one side a std::string compares the text; two plain character pointers would compare
    // addresses. KOR is reported as 1, ENG as 0.
    EXPECT_THAT(phone.shell("sysLCD_Type_Get"),
                HasSubstr(std::string("value = ") + (lcd == std::string("KOR") ? "1" : "0") + " "));
    // In the NAT type the switch is bypassed, and the reset lines of the MACs and the switch let
    // them run.
    const auto word_at = [&phone](const char* address) {
      // The value follows the first "0x" of the answer; stoul reads hexadecimal digits from there
      // and stops at the first other character.
      const std::string answer = phone.shell(std::string("nwx_get_name_address ") + address);
      return std::stoul(answer.substr(answer.find("0x") + 2), nullptr, 16);
    };
    const bool nat_type = network_type == std::string("1");
    // This register is compared as a whole, and in the switch type it must be zero.
    EXPECT_EQ(word_at("0xa8642884"), nat_type ? 0x010000CEU : 0U) << image << ' ' << nat;
    if (nat_type) {
      // Only the six bits of the mask (17, 21, 22, 26, 27 and 28) are looked at, and all of them
      // must be set. The other bits of the register may have any value.
      EXPECT_EQ(word_at("0xa8611600") & 0x1C620000U, 0x1C620000U) << image;
    }
    phone.switch_off();
  }
}

// The board loads the drivers of the network type and attaches each interface from its boot line,
// or from the built-in line of the PC side; a model without a PC port loads its driver and
// attaches nothing to it. Only a static address is set on the interface; a
// line that names no loaded device attaches nothing, and the start goes on.
TEST_F(StartUp, AttachesEachInterfaceOfTheNetworkTypeFromItsBootLine) {
  // The NAT cases that use this line differ only in NETWORK_MODE and model, so a difference in
  // their output comes from one of these two.
  const std::string lan_line = "cpmac(0,0)host:file e=10.0.0.5:ffffff00 g=10.0.0.1";
  // This part is the same for a static address, DHCP and PPPoE. The "bring ... up" line is left
  // out because only the static case prints it.
  const std::string lan_attached =
      "[BOOTMSG] CPMAC0 Bootline found\n"
      "[BOOTMSG] Found cpmac0 interface. Attaching IP stack to it.\n"
      "[BOOTMSG] Setting IP address 10.0.0.5 for cpmac0 interface.\n";
  const std::string pc_attached =
      "CPMAC1 Bootline is NULL\n"
      "[BOOTMSG] Found cpmac1 interface. Attaching IP stack to it.\n"
      "[BOOTMSG] Setting IP address 192.168.100.1 for cpmac1 interface.\n";
  // The printed text is the complete output between two marker lines of the console, not an
  // extract. A message added to this stage of the start has to be added to each case that prints
  // it.
  const struct {
    const char* what;
    const char* image;
    lab::Settings settings;
    std::string printed;
  } cases[] = {
      {"the switch",
       "orv7750k",
       {{"NETWORK_MODE", "STATIC"},
        {"BLINE_ESWITCH", "esw(3,0)host:file e=10.0.0.5:ffffff00 g=10.0.0.1"}},
       "ESWITCH\n"
       "[BOOTMSG] ESWITCH Bootline found\n"
       "[BOOTMSG] Found esw3 interface. Attaching IP stack to it.\n"
       "[BOOTMSG] Setting IP address 10.0.0.5 for esw3 interface.\n"
       "bring esw3 inet add 10.0.0.5 netmask 0xffffff00 up.\n"
       "[BOOTMSG] Attached TCP/IP interface to esw unit 3\n"},
      {"both MACs",
       "orv7750k",
       {{"NET_NAT_MODE", "TRUE"}, {"NETWORK_MODE", "STATIC"}, {"BLINE_MAC0", lan_line}},
       "CPMAC0\nCPMAC1\n" + lan_attached +
           "bring cpmac0 inet add 10.0.0.5 netmask 0xffffff00 up.\n"
           "[BOOTMSG] Attached TCP/IP interface to cpmac unit 0\n" +
           pc_attached +
           "bring cpmac1 inet add 192.168.100.1 netmask 0xffffff00 up.\n"
           "[BOOTMSG] Attached TCP/IP interface to cpmac unit 1\n"},
      {"a line for a device that is not loaded",
       "orv7750k",
       {{"NET_NAT_MODE", "TRUE"},
        {"NETWORK_MODE", "STATIC"},
        {"BLINE_MAC0", "esw(3,0)host:file e=10.0.0.5:ffffff00"},
        {"BLINE_MAC1", "cpmac(1,0)host:file e=172.16.0.1:ffff0000"}},
       "CPMAC0\nCPMAC1\n"
       "[BOOTMSG] CPMAC0 Bootline found\n"
       "Interface esw3 Not Found. Could not attach to IP stack.\n"
       "[BOOTMSG] CPMAC1 Bootline found\n"
       "[BOOTMSG] Found cpmac1 interface. Attaching IP stack to it.\n"
       "[BOOTMSG] Setting IP address 172.16.0.1 for cpmac1 interface.\n"
       "bring cpmac1 inet add 172.16.0.1 netmask 0xffff0000 up.\n"
       "[BOOTMSG] Attached TCP/IP interface to cpmac unit 1\n"},
      {"DHCP",
       "orv7750k",
       {{"NET_NAT_MODE", "TRUE"}, {"NETWORK_MODE", "DHCP"}, {"BLINE_MAC0", lan_line}},
       "CPMAC0\nCPMAC1\n" + lan_attached + "[BOOTMSG] Attached TCP/IP interface to cpmac unit 0\n" +
           pc_attached + "[BOOTMSG] Attached TCP/IP interface to cpmac unit 1\n"},
      {"PPPoE on the model without a PC port",
       "orv7730m",
       {{"NET_NAT_MODE", "TRUE"}, {"NETWORK_MODE", "PPPD"}, {"BLINE_MAC0", lan_line}},
       "CPMAC0\nCPMAC1\n" + lan_attached + "[BOOTMSG] Attached TCP/IP interface to cpmac unit 0\n"},
  };
  for (const auto& [what, image, settings, printed] : cases) {
    lab::Telephone& phone = start({.image = image, .settings = settings});
    ASSERT_TRUE(comes_to_print(phone, "USER_APPLICATION... run")) << what;
    const std::string& console = phone.console();
    // The marker is 28 characters long with its newline, which is the 28 in the substr call below.
    // If it is absent, begin is npos, the greatest value, and the ASSERT_LT fails before the
    // subtraction is used.
    const std::size_t begin = console.find("APPCONFIG: default setting.\n");
    const std::size_t end = console.find("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n");
    ASSERT_LT(begin, end) << what;
    EXPECT_EQ(console.substr(begin + 28, end - begin - 28), printed) << what;
    phone.switch_off();
  }
}

// The boot-line area that the operating system's network start reads holds a line for a device
// that does not exist, so that the start attaches nothing of its own.
TEST_F(StartUp, LeavesTheOperatingSystemABootLineForNoDevice) {
  lab::Telephone& phone = start({});
  ASSERT_TRUE(comes_to_print(phone, "USER_APPLICATION... run"));
  std::string line;
  // Reads the area one 32-bit word at a time through the shell until a zero byte has turned up.
  // The area ends at 0x94100800, 256 bytes or 64 words on; reaching that address means that the
  // line has no end, and the test fails instead of reading on.
  for (std::uint32_t address = 0x94100700; line.find('\0') == std::string::npos; address += 4) {
    ASSERT_LT(address, 0x94100800U) << line;
    std::array<char, 40> call{};
    // The finished command has 31 characters and a terminating zero, so it fits into the 40 bytes.
    std::snprintf(call.data(), call.size(), "nwx_get_name_address 0x%x", address);
    std::smatch word;
    const std::string answer = phone.shell(call.data());
    // The "= " in the pattern ties the match to the value, so an address echoed in the answer is
    // not taken for it.
    ASSERT_TRUE(std::regex_search(answer, word, std::regex("= 0x([0-9a-f]+)\n"))) << answer;
    const auto value = std::stoul(word[1], nullptr, 16);
    // The highest byte comes first in the text: 0x64756d6d adds "dumm", and a following 0x79283235
    // adds "y(25".
    for (const int shift : {24, 16, 8, 0}) line += static_cast<char>(value >> shift & 0xFF);
  }
  // The last word can carry up to three bytes behind the zero; they are cut off together with it.
  line.resize(line.find('\0'));
  EXPECT_TRUE(line.starts_with("dummy(254,0)host:file ")) << line;
  EXPECT_THAT(line, HasSubstr(" pw=pelko "));
}

// On a flash that takes no writes the start still comes up: the network settings are missing,
// and the record that cannot be stored is reset to its factory values and loaded again.
TEST_F(StartUp, AFlashThatTakesNoWritesStillStarts) {
  lab::Telephone& phone = start({});
  // The fault has to be in place before the start reaches its first write, so it is set straight
  // after switching on.
  phone.fault("flash-stuck");
  ASSERT_TRUE(comes_to_print(phone, "USER_APPLICATION... run"));
  // Keeps the configuration messages in their order and drops the rest. The exact comparison below
  // then also fails on a message too many.
  std::string told;
  std::istringstream lines(phone.console());
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("APPCONFIG") || line.starts_with("[BOOTMSG] Parameter empty") ||
        line.starts_with("[BOOTMSG] Configuration")) {
      told += line + '\n';
    }
  }
  constexpr const char* kNotStored =
      "APPCONFIG: Flash configuration open failed in gw_config_record.\n";
  // The sequence shows one repeat and no more: the file is missing and cannot be stored, the
  // record is judged not good and reset, which fails to store again, and the second load ends like
  // the first. After that the start goes on.
  EXPECT_EQ(told, std::string("[BOOTMSG] Parameter empty : NETWORK_MODE\n"
                              "[BOOTMSG] Parameter empty : NET_NAT_MODE\n"
                              "APPCONFIG: gw config file does not exist.\n") +
                      kNotStored + "[BOOTMSG] Configuration Record not good\n" + kNotStored +
                      "APPCONFIG: gw config file does not exist.\n" + kNotStored);
}

// Until the network is up the shell runs before every other task, and the log task after them.
TEST_F(StartUp, TheShellRunsFirstUntilTheNetworkIsUp) {
  // No DHCP server is set up in this test, so the phone stays in the state before the network is
  // up.
  lab::Telephone& phone = start({.settings = {{"NETWORK_MODE", "DHCP"}}});
  ASSERT_TRUE(comes_to_print(phone, "[BOOTMSG] MXP environment is created."));
  lab.run(2s);
  // Guards the premise. Once the shell has been lowered, the priorities read below would belong to
  // the later state.
  ASSERT_FALSE(phone.has_printed("Shell priority set to low"));
  std::map<std::string, int> priorities;
  std::istringstream listing(phone.shell("i"));
  for (std::string line; std::getline(listing, line);) {
    std::istringstream fields(line);
    std::string name, id;
    int priority = 0;
    // Headings and rulers of the listing have no number in the third column and are passed over.
    if (fields >> name >> id >> priority) priorities[name] = priority;
  }
  // A smaller number means a higher priority in VxWorks. A task absent from the listing reads as 0
  // through operator[], which matches none of the expected values, so absence fails too.
  EXPECT_EQ(priorities["tShell"], 1);
  EXPECT_EQ(priorities["tLogTask"], 70);
  EXPECT_EQ(priorities["tNetTask"], 1);
}

TEST_F(StartUp, WrongSettingsAreRepairedAndTheUnsetMarkerCountsAsMissing) {
  // Three kinds of value are mixed: two that are not accepted, two that hold the unset marker and
  // one valid number. The mode is compared with its case, so "dhcp" is wrong and becomes STATIC,
  // which also lets the phone connect without a server. The 77 must survive the repair of the
  // others.
  lab::Telephone& phone = start_connected({.settings = {{"NETWORK_MODE", "dhcp"},
                                                        {"NET_NAT_MODE", "yes"},
                                                        {"8021X_ID", "vorlish"},
                                                        {"TRAP_IP", "vorlish"},
                                                        {"PHONE_ID_2", "77"}}});
  expect_in_order(phone, {"[BOOTMSG] Invalid Parameter : NETWORK_MODE",
                          "[BOOTMSG] Invalid Parameter : NET_NAT_MODE"});
  expect_settings(phone, {{"NETWORK_MODE", "STATIC"},
                          {"NET_NAT_MODE", "FALSE"},
                          {"8021X_ID", "0"},
                          {"TRAP_IP", "192.168.100.20"},
                          {"PHONE_ID_2", "77"}});
}

TEST_F(StartUp, WithoutALeaseItShowsForAMinuteWhichDhcpItWaitsForAndThenTheError) {
  // The same wait runs twice; PNP_ENABLE changes only the words on the display, not the timing.
  for (const auto& [pnp, mode, error] : {std::tuple{"TRUE", "PNP(DHCP) MODE", "PNP(DHCP) Error"},
                                         {"FALSE", "DHCP MODE", "DHCP Error"}}) {
    lab::Telephone& phone = start({.settings = {{"NETWORK_MODE", "DHCP"}, {"PNP_ENABLE", pnp}}});
    // The limit of 90 s lies well above the 62 s allowed below, so a late error is reported by the
    // time check and not as a plain timeout.
    ASSERT_TRUE(comes_to_print(phone, "Network(DHCP) Error...", 90s)) << pnp;
    lab.run(1s);
    const auto& screens = phone.history().screens;
    // Finds the first time a screen was shown, comparing only the value of the stamped entry. The
    // result is an iterator into the history, so the lab must not run again before it has been
    // used.
    const auto shown = [&](const lab::Screen& screen) {
      return std::ranges::find(screens, screen, &lab::Stamped<lab::Screen>::value);
    };
    const auto binding = shown({"BINDING NETWORK", mode});
    const auto failure = shown({error, "check network"});
    ASSERT_NE(binding, screens.end()) << pnp;
    ASSERT_NE(failure, screens.end()) << pnp;
    ASSERT_NE(std::next(binding), screens.end());
    // The time to the next change of the display is how long the waiting screen stood. It must be
    // readable for at least a second.
    EXPECT_GE(std::next(binding)->at - binding->at, 1s) << pnp;
    EXPECT_GE(failure->at - binding->at, 61s) << pnp;
    EXPECT_LE(failure->at - binding->at, 62s) << pnp;
    phone.switch_off();
  }
}

TEST_F(StartUp, OldVlanSettingsAreConvertedInTheOrderOfTheImageThatWroteThem) {
  // The same "100 3 1" is read in two orders. Version 335 means id, priority, enable: id 100,
  // priority 3, enabled. Version 334 means enable, id, priority: enable 100, id 3, priority 1. The
  // odd enable value is stored as it was read, which makes the order visible.
  const std::pair<const char*, lab::Settings> cases[] = {
      {"335",
       {{"VLAN_ENABLE_LAN2VIRT", "1"}, {"VLAN_ID_LAN2VIRT", "100"}, {"VLAN_PRI_LAN2VIRT", "3"}}},
      {"334",
       {{"VLAN_ENABLE_LAN2VIRT", "100"}, {"VLAN_ID_LAN2VIRT", "3"}, {"VLAN_PRI_LAN2VIRT", "1"}}}};
  for (const auto& [version, expected] : cases) {
    lab::Telephone& phone = start_connected(
        {.settings = {
             {"IMAGE2_VER", version}, {"VLAN_LAN_PORT", "100 3 1"}, {"VLAN_TAG_LAN2VIRT", "1"}}});
    expect_settings(phone, expected);
    // The old keys must be gone after the conversion, or the next start would find them and
    // convert again.
    EXPECT_EQ(phone.setting("VLAN_LAN_PORT"), std::nullopt);
    EXPECT_EQ(phone.setting("VLAN_TAG_LAN2VIRT"), std::nullopt);
    EXPECT_TRUE(phone.has_printed("LAN2VIRT(1), LAN2PC(0)"));
    phone.switch_off();
  }
}

// The start prints the version of the other bank, each VLAN setting it reads or converts, and the
// type of service.
TEST_F(StartUp, PrintsTheVlanSettingsAsItReadsOrConvertsThem) {
  // The first case converts an old LAN line of version 03.35 while the PC settings already have
  // their new names. In the second, 9950 prints as 99.50 but is read in the order used before
  // V3.35, so "1 300 5" becomes enabled, id 300, priority 5. Its LAN side has no setting and falls
  // back to 0, 2 and 0. The type of service is 30 unless set.
  const struct {
    lab::Settings settings;
    std::vector<std::string> lines;
  } cases[] = {
      {{{"IMAGE2_VER", "0335"},
        {"VLAN_LAN_PORT", "100 3 1"},
        {"VLAN_ENABLE_LAN2PC", "1"},
        {"VLAN_ID_LAN2PC", "200"},
        {"VLAN_PRI_LAN2PC", "4"}},
       {"] Previous image version = 03.35\n", "lan vlan(at V3.35) = 100 3 1\n",
        "[VLAN of VIRT(at V3.35)] en = 1, id = 100, pri = 3\n",
        "[BOOTMSG] Parameter empty : VLAN_PC_PORT\n", "[VLAN] LAN2PC ==> ENABLE(1)\n",
        "[VLAN] LAN2PC ==> ID(200)\n", "[VLAN] LAN2PC ==> PRI(4)\n",
        "[VLAN] (app_initialize_main) LAN2VIRT ==> ENABLE(1), ID(100), PRI(3)\n",
        "[VLAN] (app_initialize_main) LAN2PC    ==> ENABLE(1), ID(200), PRI(4)\n", "tos = 30\n"}},
      {{{"IMAGE2_VER", "9950"}, {"VLAN_PC_PORT", "1 300 5"}, {"TOS_VALUE", "46"}},
       {"] Previous image version = 99.50\n", "[BOOTMSG] Parameter empty : VLAN_LAN_PORT\n",
        "[BOOTMSG] Parameter empty : VLAN_ENABLE_LAN2VIRT\n", "pc vlan(Before V3.35) = 1 300 5\n",
        "[VLAN of PC(Before V3.35)] en = 1, id = 300, pri = 5\n",
        "[VLAN] (app_initialize_main) LAN2VIRT ==> ENABLE(0), ID(2), PRI(0)\n",
        "[VLAN] (app_initialize_main) LAN2PC    ==> ENABLE(1), ID(300), PRI(5)\n", "tos = 46\n"}},
  };
  for (const auto& [settings, lines] : cases) {
    lab::Telephone& phone = start_connected({.settings = settings});
    // The entries end in a newline where the end of the line matters, so ID(200) cannot be
    // followed by more text.
    expect_in_order(phone, lines);
    phone.switch_off();
  }
}

TEST_F(StartUp, AVlanWithAnIdThatCannotBeUsedLeavesBothPathsUntagged) {
  // The LAN path has a usable id of 100; it is the 1 of the PC path that counts as unusable. The
  // ping comes from a host that was given no VLAN, so a reply shows that the LAN path is untagged
  // as well.
  start_connected({.settings = {{"VLAN_ENABLE_LAN2VIRT", "1"},
                                {"VLAN_ID_LAN2VIRT", "100"},
                                {"VLAN_ENABLE_LAN2PC", "1"},
                                {"VLAN_ID_LAN2PC", "1"}}});
  EXPECT_TRUE(answers_ping(lab.lan(), {192, 168, 1, 3}));
}

TEST_F(StartUp, InNatModeThePcSideHasTheNextMacAddressExceptOnTheModelWithoutOne) {
  lab::Settings settings = static_address({10, 0, 0, 5});
  // The address ends in FF on purpose: the next one is 00:11:22:33:44:00, so only the last byte
  // wraps and nothing is carried into the 44.
  settings.insert({{"NET_NAT_MODE", "TRUE"}, {"HWA_0", "00-11-22-33-44-FF"}});
  lab::Telephone& phone = start_connected({.settings = settings});
  // The capture has to exist before the ping to the PC side, or the reply would not be in it.
  const lab::Capture pc_side(phone.pc());
  EXPECT_TRUE(answers_ping(lab.lan(), {10, 0, 0, 5}));
  // An ASSERT, because the next check takes the last captured frame, which exists only if there
  // was traffic. The ping ends with the phone's reply, so that frame carries the phone's own
  // source address.
  ASSERT_TRUE(answers_ping(phone.pc(), {192, 168, 100, 1}));
  EXPECT_EQ(lab::read_ethernet(pc_side.frames().back().bytes)->ethernet.source.text(),
            "00:11:22:33:44:00");
  EXPECT_TRUE(phone.has_printed("[BOOTMSG] NAT: Success initalized.\n"));
  // The second phone gets the same settings and with them the same address, so the first one must
  // be off before it starts.
  phone.switch_off();

  const lab::Telephone& small = start_connected({.image = "orv7730m", .settings = settings});
  EXPECT_TRUE(answers_ping(lab.lan(), {10, 0, 0, 5}));
  // With the same NAT setting, the model without a PC port must neither name the second interface
  // nor report NAT as started.
  EXPECT_THAT(small.console(), Not(HasSubstr("cpmac1")));
  EXPECT_THAT(small.console(), Not(HasSubstr("NAT: Success")));
}

TEST_F(StartUp, ASwitchThatCannotBeAttachedSendsTheBoardBackToTheBootLoader) {
  // Three ways to be unusable: a unit other than the loaded esw3, an address with only three
  // octets, and a line without the form of a device. In NAT mode a line for a device that is not
  // loaded is passed over, but here it ends the start.
  for (const char* line :
       {"esw(2,0)host:file e=10.0.0.5:ff000000", "esw(3,0)host:file e=10.0.0", "esw 3"}) {
    lab::Telephone& phone = start({.settings = {{"BLINE_ESWITCH", line}}});
    // The reset must come within ten seconds. The two checks below place it after the failed
    // network step and before the application.
    ASSERT_TRUE(lab.run_until([&] { return !phone.history().resets.empty(); }, 10s)) << line;
    EXPECT_TRUE(phone.has_printed("[BOOTMSG] sysNetInit() Error"));
    EXPECT_FALSE(phone.has_printed("USER_APPLICATION"));
    phone.switch_off();
  }
}

TEST_F(StartUp, TheBootLinePasswordIsNeitherPrintedNorReadAsFields) {
  // The space is the point of the value: a reader that splits the line at spaces would take the
  // second word for a field of its own. The ping shows that the address is still set.
  const lab::Telephone& phone =
      start_connected({.settings = {{"NET_NAT_MODE", "TRUE"}, {"BOOTLINE_PASS", "two words"}}});
  EXPECT_TRUE(answers_ping(lab.lan(), {192, 168, 1, 3}));
  // Looks for the second word alone, so printing just the part behind the space would be noticed
  // as well.
  EXPECT_THAT(phone.console(), Not(HasSubstr("words")));
}

// The start tells how many symbols it gives the operating system's shell, which lists each of
// them on a line of its own.
TEST_F(StartUp, TellsHowManySymbolsTheShellOffers) {
  lab::Telephone& phone = start_connected({});
  std::smatch told;
  ASSERT_TRUE(std::regex_search(phone.console(), told,
                                std::regex("\r?\nAdding (\\d+) symbols for standalone\\.\r?\n")));
  const long told_count = std::stol(told[1]);
  std::istringstream listing(phone.shell("lkup"));
  long listed = 0;
  for (std::string line; std::getline(listing, line);) {
    // Adds one for each line that is a symbol as a whole; headings and other text add nothing.
    listed += std::regex_match(line, std::regex("\\S+ +0x[0-9a-f]{8} (routine|variable)"));
  }
  // Without this lower bound two counts of zero would agree and the test would pass on an empty
  // table.
  EXPECT_GT(listed, 400);
  EXPECT_EQ(told_count, listed);
  EXPECT_TRUE(std::regex_search(
      phone.console(), std::regex("\nORV7750K\r?\nCPU: TNETV1050\\.  Processor #0\\.\r?\n"
                                  "Memory Size: 0x[0-9a-f]+\\.  BSP version 4\\.1/0\\.3\\.\r?\n")));
}

TEST_F(StartUp, EachRebootNamesItsCause) {
  lab::Telephone& phone = start();
  for (const auto& [call, cause] : {std::pair{"Reset_by_EXWatchdog", "watchdog"},
                                    {"reset_reason \"test\"", "chip"},
                                    {"app_hw_reset", "chip"}}) {
    // The previous round's call has rebooted the phone, so this wait also proves that it came up
    // again.
    ASSERT_TRUE(comes_to_print(phone, "[BOOTMSG] RTP: Task created."));
    // Emptying the whole history leaves exactly one reset to be recorded by the call, and makes
    // the next round's wait look at new console text only.
    phone.history() = {};
    phone.shell(call);
    ASSERT_EQ(phone.history().resets.size(), 1U) << call;
    EXPECT_EQ(phone.history().resets[0].value, cause);
  }
}

// Runs the start against a call server, once for each dialect given by the parameter.
class NormalStart : public WithCallServer, public testing::WithParamInterface<lab::Dialect> {
 protected:
  NormalStart() : WithCallServer({.dialect = GetParam()}) {}

  /// The lines of the console that tell of something that went wrong.
  static std::vector<std::string> failures(const lab::Telephone& phone) {
    // Matches parts of words in either case, so "failed" and "Invalid Parameter" both count, and
    // "can'?t" covers both spellings. A new console message that contains one of these words fails
    // the test even if it reports nothing bad. The expression is static so that it is built only
    // once.
    static const std::regex kFailure(
        "fail|error|rc = |can'?t|can not|cannot|not created|fatal|already created|invalid|"
        "unknown|wrong",
        std::regex::icase);
    std::vector<std::string> found;
    std::istringstream lines(phone.console());
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, kFailure)) found.push_back(line);
    }
    return found;
  }
};

TEST_P(NormalStart, TracesNoFailureFromPowerOnThroughACallToTheNextStart) {
  // Lives until the end of the test, because the leased phone needs its address again after the
  // power cycle.
  const lab::DhcpServer dhcp(host, {.call_server = kServerAddress});
  lab::Telephone& caller = start_registered(201, {.image = "orv7750k"});
  lab::Telephone& callee = start_registered(202, {.image = "orv7730m"});
  lab::Telephone& leased = start(extension(203, {.settings = {{"NETWORK_MODE", "DHCP"}}}));
  ASSERT_TRUE(comes_to_register(203));
  // Routing for a PC, with its own DHCP server there.
  const lab::Telephone& routing = start_registered(204, {.settings = {{"NET_NAT_MODE", "TRUE"}}});
  EXPECT_TRUE(routing.has_printed("[BOOTMSG] DHCPS: Activated\n"));
  // "ROOT" has ended, and every run-time task runs.
  lab.run(15s);
  call(caller, 202, callee);
  lab.run(2s);
  caller.hang_up();
  callee.hang_up();
  lab.run(1s);
  // The console is cleared between the check and the power cycle, so the second round judges only
  // the second start and the wait below cannot be met by the old line.
  for (const auto& phone : lab.telephones()) {
    EXPECT_THAT(failures(*phone), IsEmpty()) << phone->flash_file().stem();
    phone->history().console.clear();
    phone->power_cycle();
  }
  // Waits for the leased phone alone; the 15 s that follow give the others time, and the loop then
  // checks that each of them has come up.
  ASSERT_TRUE(
      lab.run_until([&] { return leased.has_printed("[BOOTMSG] RTP: Task created."); }, 60s));
  lab.run(15s);
  for (const auto& phone : lab.telephones()) {
    EXPECT_TRUE(phone->has_printed("[BOOTMSG] RTP: Task created."));
    EXPECT_THAT(failures(*phone), IsEmpty()) << phone->flash_file().stem() << ", started again";
  }
}

INSTANTIATE_TEST_SUITE_P(Both, NormalStart, kDialects, dialect_name);

// One boot key with the conditions under which it is accepted and the screens it must lead to. The
// name becomes the suffix of the test's name, so it has to be unique and made of letters, digits
// or underscores; nat is the text of the setting.
struct HeldKey {
  const char* name;
  const char* image;
  const char* key;
  const char* nat;
  const char* banner;
  const char* first_screen;
};

// Adds the parameter to the start fixture, so the helpers for pings and settings can be used here
// too.
class BootKeys : public StartUp, public testing::WithParamInterface<HeldKey> {};

TEST_P(BootKeys, ShowTheirMenuAndStartNoCallTasks) {
  const HeldKey& held = GetParam();
  lab::Settings settings = static_address(kAddress);
  settings["IPA"] = "1.2.3.4";
  settings["NET_NAT_MODE"] = held.nat;
  lab::Telephone& phone = start({.image = held.image, .settings = settings, .hold = held.key});
  ASSERT_TRUE(comes_to_show(phone, held.banner));
  EXPECT_EQ(phone.lcd()[1], "  WAIT A MOMENT");
  ASSERT_TRUE(comes_to_print(phone, "[BOOTMSG] Shell priority set to low"));
  // Gives the call tasks time to appear; without the wait, the absence of their line would prove
  // little.
  lab.run(5s);
  EXPECT_TRUE(phone.shows(held.first_screen));
  EXPECT_FALSE(phone.has_printed("RTP: Task created"));
  EXPECT_TRUE(answers_ping(lab.lan(), kAddress));
  expect_settings(phone, {{"IPA", "1.2.3.4"}});
}

// Setup is listed for both network types, diagnose only for the switch type and linktest only for
// NAT. The two remaining pairs are expected to be ignored and have a test of their own.
constexpr HeldKey kHeldKeys[] = {
    {"Diagnose", "orv7750k", "diagnose", "FALSE", "!! BOOT DIAGNOSE MENU !!", "SELF TEST START"},
    {"Setup", "orv7750k", "setup", "FALSE", "!! BOOT SETUP MENU !!", "SYSTEM EASY WIZARD"},
    {"SetupInNat", "orv7750k", "setup", "TRUE", "!! BOOT SETUP MENU !!", "SYSTEM EASY WIZARD"},
    {"Setup7730M", "orv7730m", "setup", "FALSE", "!! BOOT SETUP MENU !!", "SYSTEM EASY WIZARD"},
    {"LinkTest", "orv7750k", "linktest", "TRUE", "!! BOOT EIM MENU !!", "SELECT SPEED, DUPLEX"},
};
INSTANTIATE_TEST_SUITE_P(Held, BootKeys, testing::ValuesIn(kHeldKeys),
                         [](const auto& test) { return test.param.name; });

TEST_F(StartUp, TheBootKeyOfTheOtherNetworkTypeIsIgnored) {
  // These are the two pairs of key and network type that the table above leaves out. The normal
  // name screen, not a boot menu, shows that the key had no effect.
  for (const auto& [key, nat] : {std::pair{"linktest", "FALSE"}, {"diagnose", "TRUE"}}) {
    lab::Telephone& phone = start({.settings = {{"NET_NAT_MODE", nat}}, .hold = key});
    EXPECT_TRUE(comes_to_show(phone, "QUINTARELL")) << key;
    phone.switch_off();
  }
}

}  // namespace
}  // namespace tests
