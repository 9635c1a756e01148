// When the telephone's waits end, as what it sends shows, on the lab's clock.
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hex.h"
#include "lab/sound.h"
#include "tests/support/menu_user.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

// The supplicant's one-second timer ends each of its waits. A request sent just after an
// EAPOL-Start, which leaves as the timer runs out, finds the wait it sets ending on that same beat
// of the timer, a whole number of seconds on.
class Dot1xTimes : public SystemTest {
 protected:
  void SetUp() override {
    lab::Settings settings = static_address({192, 168, 100, 10});
    settings.insert({{"8021X_ENABLE", "1"}, {"8021X_ID", "desk"}, {"8021X_PWD", "sesame"}});
    start({.settings = settings});
    ASSERT_TRUE(next_start(10s));
  }

  /// When the next EAPOL-Start left, from now on.
  std::optional<lab::Time> next_start(lab::Time limit) {
    authenticator.clear();
    std::optional<lab::Time> at;
    (void)lab.run_until(
        [&] {
          for (const lab::SeenFrame& frame : authenticator.frames()) {
            const lab::Frame& bytes = frame.bytes;
            if (bytes.size() > 15 && bytes[12] == 0x88 && bytes[13] == 0x8E && bytes[15] == 1) {
              at = frame.at;
              return true;
            }
          }
          return false;
        },
        limit);
    return at;
  }

  void send(const std::string& eapol) {
    const std::string digits = "0180c2000003020000000001888e" + eapol;
    lab::Frame frame(digits.size() / 2);
    ASSERT_TRUE(base::from_hex(digits, frame));
    authenticator.send(frame);
  }

  lab::Station authenticator{lab.lan()};
};

TEST_F(Dot1xTimes, EachWaitEndsInAnEapolStartItsWholeSecondsAfterItBegan) {
  constexpr const char* kAskIdentity = "010000050107000501";
  constexpr const char* kChallenge = "0100000a0108000a040441414141";
  constexpr const char* kFailure = "0100000404080004";
  const struct {
    const char* name;
    std::vector<std::pair<lab::Time, const char*>> sent;  ///< After the EAPOL-Start.
    lab::Time wait;                                       ///< From the EAPOL-Start to the next one.
  } cases[] = {
      {"an unanswered identity", {{10ms, kAskIdentity}}, 30s},
      {"an unanswered challenge, two beats on", {{10ms, kAskIdentity}, {2010ms, kChallenge}}, 32s},
      {"a refusal, three beats on",
       {{10ms, kAskIdentity}, {20ms, kChallenge}, {3010ms, kFailure}},
       63s},
  };
  for (const auto& c : cases) {
    // The first start comes from the start-up, off the beat; the next is on it.
    const std::optional<lab::Time> beat = next_start(31s);
    ASSERT_TRUE(beat) << c.name;
    for (const auto& [after, eapol] : c.sent) {
      lab.run(*beat + after - lab.now());
      send(eapol);
    }
    const std::optional<lab::Time> again = next_start(70s);
    ASSERT_TRUE(again) << c.name;
    EXPECT_GE(*again - *beat, c.wait) << c.name;
    EXPECT_LT(*again - *beat, c.wait + 20ms) << c.name;
  }
}

class RecoveryTimes : public Registered {};

/// The milliseconds of the day in the time stamp of the first trace line from `from` on that holds
/// `text`, and where that line ends; nothing when there is none.
std::optional<std::pair<int, std::size_t>> traced(const std::string& console, std::string_view text,
                                                  std::size_t from = 0) {
  const std::size_t found = console.find(text, from);
  if (found == std::string::npos) return std::nullopt;
  const std::size_t line = console.rfind('\n', found) + 1;
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  if (std::sscanf(console.c_str() + line, "%2d:%2d:%2d[%3d] : ", &hours, &minutes, &seconds,
                  &milliseconds) != 4) {
    return std::nullopt;
  }
  return std::pair{((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds,
                   console.find('\n', found)};
}

// When the DSP has been reloaded and both channels opened again, the audio path of channel 0 is
// set up again 10 ticks (20 ms) later, when no call's voice ran.
TEST_F(RecoveryTimes, TheAudioPathIsSetUpTenTicksAfterTheChannelsReopen) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  for (int run = 0; run < 3; ++run) {
    phone().history().console.clear();
    phone().shell("dsp_restart");
    lab.run(1500ms);
    const std::string& console = phone().console();
    const auto closed = traced(console, "Tx='close_channel'");
    ASSERT_TRUE(closed) << run;
    const auto reopened = traced(console, "DSP(1): Open Channel", closed->second);
    ASSERT_TRUE(reopened) << run;
    const auto committed = traced(console, "TCID(1) Tx='commit_state'", reopened->second);
    const auto path = traced(console, "Tx='ipp_mode_control(START)'", reopened->second);
    ASSERT_TRUE(committed && path) << run;
    EXPECT_EQ(path->first - committed->first, 20) << run;
    lab.run(1ms);
  }
}

class SelfTestTimes : public MenuTest {};
class MenuTimes : public MenuTest {};

// In the key test each key plays the key click for 50 ticks, 100 ms, whether or not it names a key;
// the earpiece's recording has it to the millisecond, give or take the sample at each edge.
TEST_F(SelfTestTimes, EachKeyInTheKeyTestClicksFor100ms) {
  const Variant variant{"7750K"};
  lab::TelephoneSetup setup = variant.setup("diagnose");
  setup.earpiece = lab.folder() / "clicks.wav";
  const MenuUser user = boot(variant, setup);
  ASSERT_TRUE(user.sees("[2LINE]SELF TEST START", "PRESS # FOR NEXT TEST"));
  user.press("#");
  lab.run(3s);
  user.press("#");
  ASSERT_TRUE(user.sees("[2LINE]KEY & LED TEST", "PRESS # FOR NEXT TEST"));
  lab.run(1s);
  const lab::Time begun = lab.now();
  const char* const keys[] = {"1", "*", "REDIAL", "F01", "HOLD", "OK"};
  for (int phase = 0; const char* key : keys) {
    user->press(key);
    lab.run(500ms + std::chrono::milliseconds(++phase));
  }
  user->switch_off();

  const lab::Sound heard = lab::Sound::read(setup.earpiece);
  const std::vector<lab::Sound::Burst> clicks = heard.between(begun, heard.length()).bursts();
  ASSERT_EQ(clicks.size(), std::size(keys));
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    EXPECT_GE(clicks[i].length, 99ms) << keys[i];
    EXPECT_LE(clicks[i].length, 100ms) << keys[i];
  }
}

// The reload resumes the indication reader and gives it 500 ticks (1 s) before the channels are
// closed and opened again. The reader sleeps 10 ms between its looks, so it takes the DSP's restart
// indication up to 10 ms after it is resumed: the close comes between 990 ms and 1 s after that.
// Runs begun a millisecond apart meet the reader at each point of its 10 ms, the first and the
// last included.
TEST_F(RecoveryTimes, TheChannelsCloseFiveHundredTicksAfterTheReaderGoesOn) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  std::set<int> gaps;
  for (int run = 0; run < 10; ++run) {
    phone().history().console.clear();
    phone().shell("dsp_restart");
    lab.run(1500ms);
    const std::string& console = phone().console();
    const auto restarted = traced(console, "Rx='restart_indication'");
    ASSERT_TRUE(restarted) << run;
    const auto closed = traced(console, "Tx='close_channel'", restarted->second);
    ASSERT_TRUE(closed) << run;
    gaps.insert(closed->first - restarted->first);
    lab.run(1ms);
  }
  EXPECT_GE(*gaps.begin(), 990);
  EXPECT_LE(*gaps.rbegin(), 1000);
  EXPECT_GE(*gaps.rbegin() - *gaps.begin(), 6) << "the runs met the reader at few points";
}

// In the boot menus a cancel held for 1000 ms clears the whole line. The timer starts with the
// press, which draws the line without its last character first; the clear is drawn 1000 ms after
// the press, less the few milliseconds that the first drawing took. Held presses begun at each
// point of the key scan's period all take the same time.
TEST_F(MenuTimes, ACancelHeldForOneSecondClearsTheLine) {
  const MenuUser user = boot_setup_menu(Variant{"7750K"});
  user.press("OK OK OK");
  ASSERT_TRUE(user->shows("INPUT IP ADDR & PRESS OK"));
  for (int phase = 0; phase < 10; ++phase) {
    user.press("1 2 3");
    lab.run(500ms + std::chrono::milliseconds(phase));
    auto& screens = user->history().screens;
    screens.clear();
    user->key_down("CANCEL");
    lab.run(1300ms);
    user->key_up("CANCEL");
    lab.run(500ms);
    ASSERT_GE(screens.size(), 2U) << phase;
    EXPECT_EQ(screens[0].value[1], "12") << phase;
    EXPECT_EQ(screens[1].value[1], "") << phase;
    EXPECT_GE(screens[1].at - screens[0].at, 997ms) << phase;
    EXPECT_LE(screens[1].at - screens[0].at, 1000ms) << phase;
  }
}

// Two steps of the self test show their title for a while before what they test: the display test
// 2.5 s before it fills the display, the link test 500 ms before it reads the links. The later
// screen is drawn after the wait, and takes a few milliseconds to draw.
TEST_F(SelfTestTimes, TheDisplayAndLinkTestsShowTheirTitlesForTheirTimes) {
  const Variant variant{"7750K"};
  const MenuUser user = boot(variant, variant.setup("diagnose"));
  ASSERT_TRUE(user.sees("[2LINE]SELF TEST START", "PRESS # FOR NEXT TEST"));
  const auto& screens = user->history().screens;
  const auto shown_for = [&](const std::string& keys, const lab::Screen& title) {
    user->history().screens.clear();
    user.press(keys);
    lab.run(3s);
    const auto first = std::ranges::find(screens, title, &lab::Stamped<lab::Screen>::value);
    if (first == screens.end() || std::next(first) == screens.end()) return lab::Time::max();
    return std::next(first)->at - first->at;
  };
  const std::string prompt = "PRESS # FOR NEXT TEST";
  const lab::Time display = shown_for("#", {"[2LINE]LCD TEST", prompt});
  EXPECT_GE(display, 2500ms);
  EXPECT_LE(display, 2510ms);
  // Through the key test and the sound test to the link test.
  user.press("# #");
  lab.run(1s);
  const lab::Time links = shown_for("#", {"[2LINE]NETWORK LINK TEST", prompt});
  EXPECT_GE(links, 500ms);
  EXPECT_LE(links, 510ms);
}

}  // namespace
}  // namespace tests
