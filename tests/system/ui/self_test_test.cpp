// The self test and the Ethernet link test.
#include <numeric>
#include <set>

#include "lab/sound.h"
#include "tests/support/menu_user.h"

namespace tests {
namespace {

using testing::ElementsAre;

const Variant k7750k{"7750K"};

class SelfTest : public MenuTest {
 protected:
  MenuUser show_pattern(const Variant& variant, const lab::TelephoneSetup& setup) {
    const MenuUser user = boot(variant, setup);
    EXPECT_TRUE(user.sees("[2LINE]SELF TEST START", "PRESS # FOR NEXT TEST"));
    user.press("#");
    EXPECT_TRUE(user->shows("[2LINE]LCD TEST"));
    lab.run(3s);
    return user;
  }

  /// The self test takes keys by their caps, and clicks for 100 ms after some.
  void press(const MenuUser& user, const std::string& key) {
    user->press(key);
    lab.run(100ms);
  }
};

class SelfTestOn : public SelfTest, public testing::WithParamInterface<Variant> {};

TEST_P(SelfTestOn, FillsTheDisplayNamesEachKeyStepsEachLampAndReadsTheLinks) {
  const Variant& variant = GetParam();
  const MenuUser user = show_pattern(variant, variant.setup("diagnose"));
  std::string pattern;
  for (int i = 0; i < 24; ++i) pattern += "█";
  if (variant.lcd == "KOR") pattern = std::string(16, '~');
  EXPECT_THAT(user->lcd(), ElementsAre(pattern, pattern));

  press(user, "#");
  lab::Settings names{{"*", "DIGIT *"}, {"VOL+", "VOLUME UP"}, {"VOL-", "VOLUE DOWN"}};
  for (char digit = '0'; digit <= '9'; ++digit) names[{digit}] = std::string("DIGIT ") + digit;
  for (const char* key :
       {"REDIAL", "CONFERENCE", "L1", "CENTER", "R1", "SCROLL", "TRANSFER", "HOLD", "SPEAKER"}) {
    names[key] = key;
  }
  for (int key = 1; key <= variant.function_keys(); ++key)
    names[function_key(key)] = function_key(key);
  if (!variant.is_7730m()) {
    for (const char* key : {"MENU", "CALL", "CANCEL", "END", "OK"}) names[key] = key;
    for (const std::string key : {"UP", "DOWN", "LEFT", "RIGHT"}) names[key] = key + " ARROW";
  }
  for (const auto& [key, name] : names) {
    const std::string lamp = key == "*" ? "RING" : key;
    const bool has_lamp = user->history().lamps.contains(lamp);
    const int colours = !has_lamp ? 1 : key == "*" || key[0] == 'F' ? 4 : 2;
    // Round all the colours, and on into the second round.
    for (int step = 0; step < (has_lamp ? colours + 2 : 1); ++step) {
      press(user, key);
      EXPECT_EQ(user->lamp(lamp), step % colours) << key << " " << step;
    }
    EXPECT_TRUE(user.sees("[2LINE]KEY & LED TEST", name + " KEY"));
  }
  EXPECT_EQ(user->history().lamps.size(), variant.function_keys() + 4);

  user->set_link(lab::Port::lan, false);
  press(user, "#");
  EXPECT_EQ(user->lamp("F01"), 0);
  press(user, "#");
  lab.run(1s);
  EXPECT_TRUE(user.sees("[2LINE]NETWORK LINK TEST",
                        variant.is_7730m() ? "WAN : DOWN, PC : DISABLE" : "WAN : DOWN, PC : UP"));
  user.press("#");
  EXPECT_TRUE(user.sees("TEST IS FINISHED", "PRESS # FOR REBOOT"));
  user.press("#");
  EXPECT_EQ(user->history().resets.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Every, SelfTestOn, kEveryModel, testing::PrintToStringParamName());

TEST_F(SelfTest, PlaysThirtyTwoSoundsRoundAndRoundAtTheChosenVolume) {
  lab::TelephoneSetup setup = k7750k.setup("diagnose");
  setup.earpiece = lab.folder() / "sounds.wav";
  const MenuUser user = show_pattern(k7750k, setup);
  press(user, "#");
  std::vector<lab::Time> starts;
  const auto listen_after = [&](const std::string& keys) {
    user.press(keys);
    starts.push_back(lab.now() - 100ms);
    lab.run(1s);
  };
  listen_after("#");
  for (int sound = 1; sound <= 32; ++sound) listen_after("*");
  listen_after("VOL-");
  listen_after("VOL- VOL- VOL- VOL-");
  user->switch_off();

  const lab::Sound heard = lab::Sound::read(setup.earpiece);
  const auto sound = [&](std::size_t n) { return heard.between(starts[n], starts[n] + 1s); };
  const auto pitch = [&](std::size_t n) { return sound(n).between(0ms, 200ms).frequency(); };
  std::set<int> pitches;
  for (std::size_t n = 0; n < 32; ++n) {
    EXPECT_GT(sound(n).level(), -60) << "sound " << n;
    pitches.insert(pitch(n) / 20);
  }
  EXPECT_GT(pitches.size(), 8);
  // The ring sounds are 0 to 15; 16 is the first call-progress tone, 350 and 440 Hz together.
  const lab::Sound first_tone = sound(16).between(10ms, 200ms);
  EXPECT_NEAR(first_tone.level_at(350), first_tone.level() - 3, 1);
  EXPECT_NEAR(first_tone.level_at(440), first_tone.level() - 3, 1);
  EXPECT_NEAR(sound(32).frequency(), sound(0).frequency(), 20);
  EXPECT_LT(sound(34).level(), sound(33).level() - 2);
}

// From the middle step 7, each volume key sets the speaker one step louder or softer, up to 15
// and down to 0.
TEST_F(SelfTest, TheVolumeKeysStepTheSpeakerBetweenItsEnds) {
  const MenuUser user = show_pattern(k7750k, k7750k.setup("diagnose"));
  press(user, "#");
  user.press("#");
  ASSERT_TRUE(user.sees("[2LINE]RING VOICE TEST", "PRESS # FOR NEXT TEST"));
  const auto levels = [&](int presses, const std::string& key) {
    std::vector<int> set;
    for (int i = 0; i < presses; ++i) {
      user->history().console.clear();
      user.press(key);
      const std::string& printed = user->console();
      const std::size_t at = printed.rfind("level = ");
      set.push_back(at == std::string::npos ? -1 : std::stoi(printed.substr(at + 8)));
    }
    return set;
  };
  EXPECT_THAT(levels(10, "VOL+"), ElementsAre(8, 9, 10, 11, 12, 13, 14, 15, 15, 15));
  EXPECT_THAT(levels(17, "VOL-"),
              ElementsAre(14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0));
  EXPECT_THAT(levels(1, "VOL+"), ElementsAre(1));
}

// The star key goes on to the next sound: the first press plays sound 1 as the shell plays it,
// and not the last sound, 31.
TEST_F(SelfTest, TheStarKeyPlaysTheNextSound) {
  lab::TelephoneSetup setup = k7750k.setup("diagnose");
  setup.earpiece = lab.folder() / "next.wav";
  const MenuUser user = show_pattern(k7750k, setup);
  press(user, "#");
  user.press("#");
  std::vector<lab::Time> starts;
  const auto listen = [&](const std::function<void()>& play) {
    play();
    starts.push_back(lab.now());
    lab.run(1s);
  };
  listen([&] { user.press("*"); });
  for (const char* sound : {"1", "31"}) {
    listen([&] { user->shell(std::string("ringingtone ") + sound); });
  }
  user->switch_off();
  const lab::Sound heard = lab::Sound::read(setup.earpiece);
  const auto pitch = [&](std::size_t n) {
    return heard.between(starts[n] + 100ms, starts[n] + 300ms).frequency();
  };
  EXPECT_NEAR(pitch(0), pitch(1), 10);
  EXPECT_GT(std::abs(pitch(0) - pitch(2)), 20) << "not the last sound";
}

// The link test that follows the sound test is quiet, and the channel that played is closed.
TEST_F(SelfTest, TheSoundStopsAndItsChannelClosesWhenTheLinkTestBegins) {
  lab::TelephoneSetup setup = k7750k.setup("diagnose");
  setup.earpiece = lab.folder() / "sounds.wav";
  const MenuUser user = show_pattern(k7750k, setup);
  const auto channel_state = [&] {
    user->history().console.clear();
    user->shell("app_get_dsp_string 0");
    lab.run(100ms);
    return user->console();
  };
  press(user, "#");
  user.press("#");
  const lab::Time ringing = lab.now();
  lab.run(2s);
  EXPECT_THAT(channel_state(), testing::HasSubstr("TCID[0] = IDLE\n"));
  user.press("#");
  ASSERT_TRUE(user.sees("[2LINE]NETWORK LINK TEST", "PRESS # FOR NEXT TEST"));
  const lab::Time testing_links = lab.now();
  lab.run(3s);
  EXPECT_THAT(channel_state(), testing::HasSubstr("TCID[0] = CLOSE\n"));
  user->switch_off();

  const lab::Sound heard = lab::Sound::read(setup.earpiece);
  EXPECT_GT(heard.between(ringing, ringing + 2s).level(), -60);
  EXPECT_LT(heard.between(testing_links + 200ms, testing_links + 3s).level(), -60);
}

TEST_F(SelfTest, PagesThroughTheKoreanFontAndScrolls) {
  const Variant variant{"7750K", "KOR"};
  const MenuUser user = show_pattern(variant, variant.setup("diagnose"));
  const auto first_hangul =
      ElementsAre("가각간갇갈갉갊감갑값갓갔강갖갗같", testing::StartsWith("갚갛개객"));
  user.press("* 400 OK");
  EXPECT_THAT(user->lcd(), first_hangul);
  user.press("* F09 0 F08 1 OK");
  EXPECT_THAT(user->lcd(), first_hangul) << "B0A1 is the code of the character at 0400";
  user.press("* 1001 OK");
  EXPECT_TRUE(user.sees("WRONG FONT ADDRESS!!", "PRESS * FOR RETURNING"));

  user.press("L1 OK SPEAKER SPEAKER");
  EXPECT_EQ(user->lcd()[0], "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_");
  user.press("R1 OK LEFT LEFT LEFT RIGHT");
  EXPECT_TRUE(user.sees("LMORA APPLICATION TERMINAL DEVEL", "34567890123456789012345678901234"));
  user.press("#");
  EXPECT_TRUE(user.sees("[2LINE]KEY & LED TEST", "PRESS # FOR NEXT TEST"));
}

// Each OK shows 32 characters of the font from the typed address and moves it on by a line of 16;
// the narrow characters come as two pages of 64 codes, between which the speaker key goes.
TEST_F(SelfTest, PagesOnByALineOfTheFontAndByHalfOfTheNarrowCharacters) {
  const Variant variant{"7750K", "KOR"};
  const MenuUser user = show_pattern(variant, variant.setup("diagnose"));
  user.press("* 400 OK");
  const lab::Screen first = user->lcd();
  user.press("OK");
  EXPECT_EQ(user->lcd()[0], first[1]);
  const lab::Screen second = user->lcd();
  user.press("* 410 OK");
  EXPECT_EQ(user->lcd(), second);
  // The key F13 stands for the hexadecimal digit F: from 40F on, a character of the font each
  // three bytes.
  user.press("* 40 F13 OK");
  EXPECT_EQ(user->lcd()[0], first[0].substr(15 * 3) + first[1].substr(0, 15 * 3));

  std::string ascii;
  for (char c = ' '; c <= '~'; ++c) ascii += c;
  // Codes 0xA0 to 0xBF, and 0xC0 to 0xFF; the last of them is no character.
  const std::string low_page = ascii.substr(0, 32);
  const lab::Screen high_page{ascii.substr(32, 32), ascii.substr(64) + "\uFFFD"};
  // Before any OK the speaker key first shows the high page. After OK it shows the same page once
  // more, and then turns it each time.
  for (const auto& [key, high] : std::vector<std::pair<const char*, bool>>{{"L1 SPEAKER", true},
                                                                           {"SPEAKER", false},
                                                                           {"L1 OK", false},
                                                                           {"SPEAKER", false},
                                                                           {"SPEAKER", true},
                                                                           {"SPEAKER", false},
                                                                           {"SPEAKER", true},
                                                                           {"OK", false},
                                                                           {"SPEAKER", false},
                                                                           {"SPEAKER", true}}) {
    user.press(key);
    if (high) {
      EXPECT_EQ(user->lcd(), high_page) << key;
    } else {
      EXPECT_EQ(user->lcd()[1], low_page) << key;
    }
  }
}

// The cursor display moves the write position within the two lines of 32 cells and steps the
// cursor's shape round 4, 5, 7 and 0, going on from where it was; the scroll display moves the
// picture within 12 rows up and 48 cells sideways. Each display begins with the cursor off and
// nothing scrolled, and so does the key test after them.
TEST_F(SelfTest, MovesTheCursorAndScrollsWithinTheFontLcdsBounds) {
  const Variant variant{"7750K", "KOR"};
  const MenuUser user = show_pattern(variant, variant.setup("diagnose"));
  const auto registers = [&](std::initializer_list<int> which) {
    std::vector<int> values;
    for (const int n : which) values.push_back(font_register(*user, n));
    return values;
  };
  constexpr int kCursor = 2;
  constexpr int kVertical = 5;
  constexpr int kScrolling = 6;
  constexpr int kHorizontal = 7;
  constexpr int kAddress = 8;
  const std::string ruler = "12345678901234567890123456789012";

  user.press("CENTER");
  EXPECT_TRUE(user.sees("[2LINE]CURSOR DISPLAY", "PLEASE PRESS SCROLL OR ARROW"));
  user.press("SCROLL SCROLL OK");
  EXPECT_TRUE(user.sees("APPLICATION TERMINAL DEVELOPMENT", ruler));
  EXPECT_THAT(registers({kCursor, kAddress}), ElementsAre(0, 0));
  for (const int shape : {7, 0, 4, 5, 7}) {
    user.press("SCROLL");
    EXPECT_EQ(font_register(*user, kCursor), shape);
  }
  const struct {
    std::string keys;
    int address;
  } moves[] = {{"RIGHT RIGHT RIGHT", 3},
               {"DOWN", 64 + 3},
               {"DOWN", 64 + 3},
               {times(5, "LEFT"), 64},
               {"UP", 0},
               {"UP", 0},
               {times(33, "RIGHT"), 31},
               {"DOWN LEFT", 64 + 30}};
  for (const auto& [keys, address] : moves) {
    user.press(keys);
    EXPECT_EQ(font_register(*user, kAddress), address) << keys;
  }

  user.press("R1");
  EXPECT_TRUE(user.sees("[2LINE]SCROLL DISPLAY", "PLEASE PRESS ARROW BUTTON"));
  EXPECT_THAT(registers({kCursor, kVertical, kScrolling, kHorizontal}), ElementsAre(0, 0, 0, 0));
  user.press("UP LEFT OK");
  EXPECT_TRUE(user.sees("VELMORA APPLICATION TERMINAL DEV", ruler));
  EXPECT_THAT(registers({kVertical, kHorizontal, kAddress}), ElementsAre(0, 0, 0));
  const struct {
    std::string keys;
    std::vector<int> scrolled;  // vertically, and sideways
  } scrolls[] = {{"UP", {1, 0}},
                 {times(12, "UP"), {12, 0}},
                 {"DOWN", {11, 0}},
                 {times(11, "DOWN"), {0, 0}},
                 {"DOWN", {0, 0}},
                 {"LEFT", {0, 1}},
                 {times(48, "LEFT"), {0, 48}},
                 {"RIGHT", {0, 47}},
                 {times(47, "RIGHT"), {0, 0}},
                 {"RIGHT", {0, 0}}};
  for (const auto& [keys, scrolled] : scrolls) {
    user.press(keys);
    EXPECT_EQ(registers({kVertical, kHorizontal}), scrolled) << keys;
  }
  EXPECT_EQ(font_register(*user, kScrolling), 3);

  user->history().console.clear();
  user.press("MENU");
  EXPECT_EQ(user->console(), "\n !! Wrong key input !! \n");
  user.press("#");
  EXPECT_TRUE(user.sees("[2LINE]KEY & LED TEST", "PRESS # FOR NEXT TEST"));
  EXPECT_THAT(registers({kCursor, kVertical, kScrolling, kHorizontal}), ElementsAre(0, 0, 0, 0));
}

using LinkTest = MenuTest;

TEST_F(LinkTest, ForcesASpeedAndSendsFramesForTheChosenTime) {
  lab::Settings settings = static_address(address_of(201));
  settings["NET_NAT_MODE"] = "TRUE";
  const MenuUser user = boot(k7750k, k7750k.setup("linktest", settings));
  user.press("1 3");
  EXPECT_TRUE(user.sees("10MHz & FULL DUFLEX SETECTED"));
  lab.run(500ms);
  EXPECT_TRUE(user->has_printed("Change Success."));

  user.press("2");
  user.enter("");
  EXPECT_TRUE(user.sees("INVALID DURATION, RETRY"));
  lab.run(500ms);
  EXPECT_TRUE(user.sees("INPUT DURATION TIME(SEC)", "30"));
  user.enter("2");
  EXPECT_TRUE(user.sees("SEND DURATION: 2 SEC"));
  lab.run(500ms);

  const lab::Capture capture(lab.lan());
  user.press("3 OK");
  EXPECT_TRUE(user.sees("NOW SENDING PACKET", "WAIT A MONENT"));
  EXPECT_TRUE(comes_to_show(*user, "SENDING IS FINISHED", 3s));
  lab::Frame pattern(1024);
  std::iota(pattern.begin(), pattern.end(), 0);
  EXPECT_NEAR(std::ranges::count(capture.frames(), pattern, &lab::SeenFrame::bytes), 500, 5);
  lab.run(600ms);
  EXPECT_TRUE(user.sees(">1. SELECT SPEED, DUPLEX", " 2. SELECT DURATION"));
}

// Each item of the speed list forces its own mode of the LAN side, says which for half a second and
// goes back to the first list; the menu keeps the mode it forced last, autonegotiation at first.
TEST_F(LinkTest, EachSpeedIsForcedConfirmedAndKept) {
  lab::Settings settings = static_address(address_of(201));
  settings["NET_NAT_MODE"] = "TRUE";
  const MenuUser user = boot(k7750k, k7750k.setup("linktest", settings));
  EXPECT_THAT(user->shell("EIM_SELECTED_MODE"), testing::HasSubstr("value = 5 "));
  EXPECT_THAT(user->shell("EIM_SEND_DURATION"), testing::HasSubstr("value = 30 "));
  const struct {
    const char* keys;
    const char* confirmation;
    int mode;
    const char* link;
  } speeds[] = {
      {"1", "100MHz & FULL DUFLEX SETECTED", 4, "100 Mbit/s full duplex"},
      {"2", "100MHz & HALF DUFLEX SETECTED", 3, "100 Mbit/s half duplex"},
      {"3", "10MHz & FULL DUFLEX SETECTED", 2, "10 Mbit/s full duplex"},
      {"4", "10MHz & HALF DUFLEX SETECTED", 1, "10 Mbit/s half duplex"},
      {"5", "AUTONEGOCIATION SETECTED", 5, "100 Mbit/s full duplex"},
      {"DOWN DOWN OK", "10MHz & FULL DUFLEX SETECTED", 2, "10 Mbit/s full duplex"},
      {"UP OK", "AUTONEGOCIATION SETECTED", 5, "100 Mbit/s full duplex"},
  };
  const auto& screens = user->history().screens;
  for (const auto& [keys, confirmation, mode, link] : speeds) {
    user.press("1");
    EXPECT_TRUE(user.sees(">1. 100 - FULL MODE", " 2. 100 - HALF MODE"));
    user->history().screens.clear();
    user.press(keys);
    lab.run(1s);
    EXPECT_TRUE(user.sees(">1. SELECT SPEED, DUPLEX", " 2. SELECT DURATION")) << keys;
    const auto shown = std::ranges::find(screens, lab::Screen{user.visible(confirmation), ""},
                                         &lab::Stamped<lab::Screen>::value);
    ASSERT_LT(std::next(shown), screens.end()) << keys;
    EXPECT_GE(std::next(shown)->at - shown->at, 500ms) << keys;
    EXPECT_LE(std::next(shown)->at - shown->at, 510ms) << keys;
    EXPECT_THAT(user->shell("EIM_SELECTED_MODE"),
                testing::HasSubstr("value = " + std::to_string(mode) + " "));
    EXPECT_THAT(user->shell("showCpmacConfig 0"), testing::HasSubstr(link)) << keys;
  }
  for (const char* back : {"CANCEL", "END"}) {
    user.press(std::string("1 DOWN ") + back);
    EXPECT_TRUE(user.sees(">1. SELECT SPEED, DUPLEX", " 2. SELECT DURATION")) << back;
  }
  EXPECT_THAT(user->shell("EIM_SELECTED_MODE"), testing::HasSubstr("value = 5 "));
}

// The duration is typed with the cursor on; the half second of a refusal or of the confirmation
// has it off.
TEST_F(LinkTest, TheCursorIsOnOnlyWhileTheDurationIsTyped) {
  const Variant korean{"7750K", "KOR"};
  lab::Settings settings = static_address(address_of(201));
  settings["NET_NAT_MODE"] = "TRUE";
  const MenuUser user = boot(korean, korean.setup("linktest", settings));
  const auto cursor = [&] { return font_register(*user, 2); };
  user.press("2");
  EXPECT_TRUE(user.sees("INPUT DURATION TIME(SEC)", "30"));
  EXPECT_EQ(cursor(), 5);
  user.clear_line();
  user.press("OK");
  EXPECT_TRUE(user.sees("INVALID DURATION, RETRY"));
  EXPECT_EQ(cursor(), 0);
  lab.run(500ms);
  EXPECT_TRUE(user.sees("INPUT DURATION TIME(SEC)", "30"));
  EXPECT_EQ(cursor(), 5);
  user.press("LEFT 9 OK");
  EXPECT_TRUE(user.sees("SEND DURATION: 39 SEC"));
  EXPECT_EQ(cursor(), 0);
  lab.run(500ms);
  EXPECT_TRUE(user.sees(">1. SELECT SPEED, DUPLEX", " 2. SELECT DURATION"));
  EXPECT_EQ(cursor(), 0);
}

TEST_F(LinkTest, KeysTypedAtAPersonsPaceAfterABriefRefusalAreAllTaken) {
  lab::Settings settings = static_address(address_of(201));
  settings["NET_NAT_MODE"] = "TRUE";
  const MenuUser user = boot(k7750k, k7750k.setup("linktest", settings));
  // OK on an empty line, then keys held for 100 ms and released for 250 ms, the first of them
  // while the refusal shows. The entry comes back with the stored 30, and the digits follow it.
  const auto stored_after = [&](lab::Time pause) {
    user->shell("EIM_SEND_DURATION = 30");
    user.press("2");
    user.clear_line();
    for (const std::string_view key : {"OK", "", "3", "0", "5", "OK"}) {
      if (key.empty()) {
        lab.run(pause);
        continue;
      }
      user->press(key, 100ms);
      lab.run(250ms);
    }
    lab.run(1s);
    return user->shell("EIM_SEND_DURATION");
  };
  EXPECT_THAT(stored_after(1500ms), testing::HasSubstr("value = 30305 "));
  EXPECT_THAT(stored_after(0ms), testing::HasSubstr("value = 30305 "));
}

}  // namespace
}  // namespace tests
