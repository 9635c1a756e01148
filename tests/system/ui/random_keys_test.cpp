// A child at the boot menus. The fixture fails a test whose telephone crashes.
#include <random>
#include <set>

#include "tests/support/menu_user.h"

namespace tests {
namespace {

/// No run of keys is likely to type a part of it.
constexpr std::string_view kPassword = "q&Zx%w";

struct Play {
  Variant variant;
  std::string boot_key;
  /// The run must get about: it sees at least this many different screens.
  std::size_t screens;
  int presses = 2000;

  friend std::ostream& operator<<(std::ostream& out, const Play& play) {
    return out << play.boot_key << '_' << play.variant;
  }
};

std::vector<std::string> keys_of(const Variant& variant) {
  std::vector<std::string> keys{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#"};
  keys.insert(keys.end(), {"VOL+", "VOL-", "L1", "CENTER", "R1", "SCROLL", "F01", "F07"});
  if (variant.is_7730m()) {
    keys.insert(keys.end(), {"SPEAKER", "SPEAKER", "SPEAKER", "HOLD", "HOLD", "HOLD", "HOLD"});
  } else {
    keys.insert(keys.end(), {"OK", "OK", "OK", "CANCEL", "CANCEL", "END", "END", "LEFT", "RIGHT",
                             "UP", "DOWN", "F08", "SPEAKER"});
  }
  return keys;
}

class RandomKeys : public MenuTest, public testing::WithParamInterface<Play> {};

TEST_P(RandomKeys, NeverCrashTheTelephoneNorShowAPassword) {
  const Play& play = GetParam();
  lab::Settings settings = static_address(address_of(201));
  if (play.boot_key == "linktest") settings["NET_NAT_MODE"] = "TRUE";
  for (const char* name : {"PHONE_PASS", "PHONE_PASS_2", "PHONE_PASS_3", "PHONE_PASS_4",
                           "ADSL_PASS", "8021X_PWD", "HOTDESK_PW"}) {
    settings[name] = kPassword;
  }
  const std::vector<std::string> keys = keys_of(play.variant);
  std::mt19937 random(1);
  std::set<lab::Screen> seen;

  // Each round has a new telephone, because a round may end in a reboot or a factory reset.
  for (int presses_left = play.presses; presses_left > 0;) {
    lab::Telephone& phone = *boot(play.variant, play.variant.setup(play.boot_key, settings));
    for (int i = 0; i < 250 && phone.history().resets.empty(); ++i, --presses_left) {
      phone.press(keys[random() % keys.size()], random() % 20 == 0 ? 1100ms : 60ms);
      lab.run(lab::Time(20 + random() % 40));
    }
    phone.switch_off();
    for (const std::string_view part : {kPassword.substr(0, 3), kPassword.substr(3)}) {
      EXPECT_FALSE(phone.has_shown(part) || phone.has_printed(part));
    }
    for (const auto& reset : phone.history().resets) EXPECT_EQ(reset.value, "chip");
    EXPECT_FALSE(phone.has_printed("FATAL ERROR"));
    for (const auto& screen : phone.history().screens) seen.insert(screen.value);
  }
  EXPECT_GE(seen.size(), play.screens);
  const auto masks_it = [](const lab::Screen& screen) { return screen[1] == "******"; };
  EXPECT_EQ(std::ranges::any_of(seen, masks_it), play.boot_key == "setup");
}

INSTANTIATE_TEST_SUITE_P(Every, RandomKeys,
                         testing::Values(Play{{"7750K"}, "setup", 150},
                                         Play{{"7730M", "KOR"}, "setup", 150},
                                         Play{{"7740K", "KOR"}, "diagnose", 30},
                                         Play{{"7750K"}, "linktest", 15, 500}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace tests
