// Setting up an add-on module from the telephone's menu.
#include "lab/add_on_module.h"
#include "lab/dhcp_server.h"
#include "tests/support/menu_user.h"

namespace tests {
namespace {

using Manner = lab::AddOnModule::Manner;

// Fixture for one telephone and one module on the lab's LAN. A test opens the set-up with a given
// network mode, answers the entries itself or through hand_over(), and reads the outcome from the
// screen and from the module's counters. The module's manner has to be set before the exchange
// starts.
class ModuleSetup : public MenuTest {
 protected:
  MenuUser open(const std::string& network_mode) {
    lab::TelephoneSetup setup = extension(201, variant.setup("setup"));
    setup.settings["NETWORK_MODE"] = network_mode;
    const MenuUser user = boot(variant, setup);
    // 3 1 8 leads to the start screen, and OK passes it. The caller is left at the choice where 1
    // means typed addresses and 2 means DHCP.
    user.press("3 1 8 OK");
    return user;
  }

  /// For a module that uses DHCP, and with every value as it is offered.
  static void hand_over(const MenuUser& user) {
    user.press("2 OK OK OK OK OK");
    EXPECT_TRUE(user.sees("IP AOM SETUP IS END", "PLEASE PRESS OK"));
    // This last OK starts the exchange with the module, so the caller returns while it is still
    // running.
    user.press("OK");
  }

  const Variant variant{"7750K"};
  lab::AddOnModule module{lab.lan()};
};

TEST_F(ModuleSetup, HandsOverWhatWasEnteredAndReturnsToItsOwnAddress) {
  const MenuUser user = open("STATIC");
  user.press("1");
  user.enter("192.168.100.50");
  // END goes back one entry, which shows the address typed there and not the one first offered.
  user.press("END");
  EXPECT_TRUE(user.sees("INPUT AOM IP ADDR & PRESS OK", "192.168.100.50"));
  // Takes the address, netmask, gateway and server address as they stand.
  user.press("OK OK OK OK");
  user.enter("250");
  user.enter("1234567890");
  user.enter("22 1");
  // Unlike a refused address, a refused port stays on the line to be corrected.
  EXPECT_TRUE(user.sees("INVALID PORT, RETRY", "A1"));
  user.press("LEFT 3333 4 OK OK");

  ASSERT_TRUE(comes_to_show(*user, "IP AOM SETUP SUCCESS"));
  // The first field is DHCP, off after choice 1. Of the ten password digits typed, the first eight
  // arrive.
  const lab::AddOnModule::Settings entered{
      false, {192, 168, 100, 50}, {255, 255, 255, 0}, {192, 168, 100, 1}, kServerAddress,
      "250", "12345678",          "0000000F"};
  EXPECT_EQ(module.settings(), entered);
  std::size_t at = 0;
  for (const char* step :
       {"kp_report_message: KP_IP_AOM_SETUP_REQ, retv = 1\n", "kp_fn_large_aom_alive_req...\n",
        "####### kp_fn_large_aom_alive_res ######## \n",
        "####### kp_fn_large_aom_setup_req ######## \n",
        "####### kp_fn_large_aom_setup_res ######## \n"}) {
    // Each search begins where the last step was found, so the steps must be printed in this
    // order.
    at = user->console().find(step, at);
    ASSERT_NE(at, std::string::npos) << step;
  }
  // Long enough for two more requests at the 10 s interval, had the telephone gone on asking.
  lab.run(25s);
  EXPECT_EQ(module.alive_requests(), 1);
  EXPECT_EQ(module.setup_requests(), 1) << "the exchange is over";

  user.press("OK");
  EXPECT_TRUE(user.sees(" 7. 802.1X", ">8. IP AOM SETUP"));
  // An echo reply shows that the telephone answers at its own address again.
  host.ping(address_of(201));
  lab.run(100ms);
  EXPECT_EQ(host.echo_replies(), 1);
}

TEST_F(ModuleSetup, TellsASilentModuleFromOneThatTakesNoSettings) {
  module.set_manner(Manner::silent);
  const MenuUser user = open("STATIC");
  hand_over(user);
  // Puts the second OK inside the wait after the first request. It is answered on the console
  // only, and the total stays at three requests.
  lab.run(5s);
  user.press("OK");
  EXPECT_TRUE(user->has_printed("AOM setup processing !!"));
  EXPECT_TRUE(comes_to_show(*user, "IP AOM NO RESPONSE", 45s));
  EXPECT_EQ(module.alive_requests(), 3);
  EXPECT_TRUE(user->has_printed("AOM No response...!!!\n"));
  EXPECT_FALSE(user->has_printed("AOM setup failed"));

  module.set_manner(Manner::alive_only);
  // From the notice back to the menu, into item 8 again, and past the start screen to the choice.
  user.press("OK OK OK");
  hand_over(user);
  EXPECT_TRUE(comes_to_show(*user, "IP AOM SETUP FAIL", 45s));
  EXPECT_EQ(module.setup_requests(), 4);
  EXPECT_TRUE(user->has_printed("AOM setup failed...!!!\n"));
}

// Three alive requests, 10 s apart, and the notice 10 s after the last.
TEST_F(ModuleSetup, AsksASilentModuleEveryTenSecondsThreeTimes) {
  module.set_manner(Manner::silent);
  const MenuUser user = open("STATIC");
  hand_over(user);
  std::vector<lab::Time> asked;
  for (int request = 1; request <= 3; ++request) {
    ASSERT_TRUE(lab.run_until([&] { return module.alive_requests() == request; }, 45s));
    asked.push_back(lab.now());
  }
  ASSERT_TRUE(lab.run_until([&] { return user->shows("IP AOM NO RESPONSE"); }, 15s));
  // The notice's time is the fourth entry, so the third gap runs from the last request to the
  // notice.
  asked.push_back(lab.now());
  for (std::size_t gap = 1; gap < asked.size(); ++gap) {
    EXPECT_NEAR(std::chrono::duration<double>(asked[gap] - asked[gap - 1]).count(), 10.0, 0.1)
        << "after request " << gap;
  }
  EXPECT_EQ(module.alive_requests(), 3);
}

// No DHCP server is started here, so the telephone has no lease from one when the exchange
// succeeds.
TEST_F(ModuleSetup, NeedsNoLease) {
  const MenuUser user = open("DHCP");
  hand_over(user);
  EXPECT_TRUE(comes_to_show(*user, "IP AOM SETUP SUCCESS"));
}

// Each entry refuses a wrong or empty value with its own words over the value it offers, and takes
// a good one on to the next; an empty port brings the offered port back without a word, and a full
// one takes neither a blank nor a dot.
TEST_F(ModuleSetup, EachEntryRefusesAWrongValueAndOffersItsOwnAgain) {
  lab::TelephoneSetup setup = extension(201, variant.setup("setup"));
  // The module is offered the telephone's own values. They differ from one another, so an entry
  // that offered the wrong setting would show.
  for (const auto& [name, value] : lab::Settings{{"NETWORK_MODE", "STATIC"},
                                                 {"SUBNET_MASK", "255.255.0.0"},
                                                 {"IPA_GATEWAY", "192.168.0.1"},
                                                 {"SYSTEM_IP", "10.0.0.9"},
                                                 {"PHONE_ID", "301"},
                                                 {"PHONE_PASS", "4321"}}) {
    setup.settings[name] = value;
  }
  const MenuUser user = boot(variant, setup);
  user.press("3 1 8");
  EXPECT_TRUE(user.sees("IP AOM SETUP START", "PRESS OK WHEN SELECTED"));
  user.press("OK 1");
  EXPECT_TRUE(user.sees("INPUT AOM IP ADDR & PRESS OK", "10.0.0.3"));
  // The steps run on one telephone, each from the screen the last one left. A refusal stays at its
  // entry, so the next step answers the same question.
  const struct {
    std::string entered;
    std::string first;
    std::string second;
    /// Followed by OK. Each but a lone OK is typed on an emptied line.
    bool confirmed = true;
  } steps[] = {
      {"10.0.0", "INVALID IP ADDR PLEASE RETRY", "10.0.0.3"},
      {"10.0.0.4", "INPUT AOM NETMASK & PRESS OK", "255.255.0.0"},
      {"255.255.0.256", "INVALID NETMASK PLEASE RETRY", "255.255.0.0"},
      {"255.255.255.0", "INPUT AOM GATEWAY & PRESS OK", "192.168.0.1"},
      {"10..0.1", "INVALID GATEWAY PLEASE RETRY", "192.168.0.1"},
      {"10.0.0.1", "INPUT SERVER IP ADDRESS", "10.0.0.9"},
      {"10.0.0.", "INVALID SYSTEM IP, RETRY", "10.0.0.9"},
      {"10.0.0.8", "INPUT AOM ID", "301"},
      {"", "INVALID SYSTEM ID, RETRY", "301"},
      {"77", "INPUT AOM PASSWORD", "****"},
      {"", "INVALID AOM PASSWORD, RETRY", "****"},
      {"12", "INPUT PORT NUM(HXR ONLY)", "00000000"},
      {"", "INPUT PORT NUM(HXR ONLY)", "00000000"},
      {"1212121", "INVALID PORT, RETRY", "1212121"},
      {"12121219 RIGHT RIGHT *", "INPUT PORT NUM(HXR ONLY)", "12121219", false},
      {"OK", "IP AOM SETUP IS END", "PLEASE PRESS OK", false},  // on what is typed
  };
  for (const auto& [entered, first, second, confirmed] : steps) {
    // Clearing before the lone OK would empty the port, and OK would then bring back 00000000
    // instead of accepting 12121219.
    if (entered != "OK") user.clear_line();
    user.press(confirmed ? entered + " OK" : entered);
    EXPECT_TRUE(user.sees(first, second)) << entered;
  }
  user.press("END CANCEL 1");
  EXPECT_TRUE(user.sees("IP AOM SETUP IS END", "PLEASE PRESS OK")) << "only OK leaves";
  EXPECT_EQ(user->setting("NETWORK_MODE"), "STATIC");
}

class ModuleSetupIn : public ModuleSetup, public testing::WithParamInterface<std::string> {};

TEST_P(ModuleSetupIn, LeavesTheTelephoneInTheModeThatItHad) {
  // Declared before the telephone boots, so that a telephone in DHCP mode can get its lease.
  const lab::DhcpServer dhcp(host);
  const MenuUser user = open(GetParam());
  hand_over(user);
  ASSERT_TRUE(comes_to_show(*user, "IP AOM SETUP SUCCESS"));
  // This is the module's choice, made with 2 in hand_over(), and is independent of the telephone's
  // mode. The assertion above keeps the settings from being read before the module has them.
  EXPECT_TRUE(module.settings()->dhcp);
  user.press("OK");
  EXPECT_EQ(user->setting("NETWORK_MODE"), GetParam());
}

// A second OK while the first exchange runs does not take the set-up's own mode for the
// telephone's.
TEST_P(ModuleSetupIn, KeepsTheModeThatItHadThroughASecondStart) {
  const lab::DhcpServer dhcp(host);
  const MenuUser user = open(GetParam());
  hand_over(user);
  user.press("OK");
  // While the exchange runs the setting reads STATIC. With the parameter DHCP it goes from DHCP to
  // STATIC here and back to DHCP after the last OK; a second start that saved the current mode
  // would end in STATIC.
  EXPECT_EQ(user->setting("NETWORK_MODE"), "STATIC");
  ASSERT_TRUE(comes_to_show(*user, "IP AOM SETUP SUCCESS"));
  user.press("OK");
  EXPECT_EQ(user->setting("NETWORK_MODE"), GetParam());
}

// STATIC is left out because it is also the mode during the exchange, so a mode that was not
// restored would go unnoticed.
INSTANTIATE_TEST_SUITE_P(Other, ModuleSetupIn, testing::Values("PPPD", "DHCP"));

}  // namespace
}  // namespace tests
