// The lamps of each board: their wiring, their blinking and the ring cadence.
#include "tests/support/menu_user.h"

namespace tests {
namespace {

namespace order = lab::order;
using testing::ElementsAre;
using testing::Pair;

lab::Order ring_lamp(bool on) {
  constexpr std::uint8_t kSecondColour = 95;
  return {lab::kNormal, 34, {0, on, kSecondColour}};
}

class Lamps : public Registered, public testing::WithParamInterface<Variant> {
 protected:
  Lamps() : Registered({.runs_calls = false}) { phone_setup = GetParam().setup(); }

  void set(const std::vector<order::Lamp>& lamps) { order(order::lamps(lab::Dialect::kp, lamps)); }

  std::map<std::string, int> lit() {
    std::map<std::string, int> colours;
    for (const auto& [name, changes] : phone().history().lamps) {
      if (phone().lamp(name) != 0) colours[name] = phone().lamp(name);
    }
    return colours;
  }

  /// The colours that a lamp next shows from its being lit, each with its milliseconds.
  std::vector<std::pair<int, int>> watch(const std::string& name, std::size_t count) {
    auto& changes = phone().history().lamps[name];
    EXPECT_TRUE(lab.run_until([&] { return phone().lamp(name) == 0; }, 10s));
    changes.clear();
    EXPECT_TRUE(lab.run_until([&] { return changes.size() > count; }, 20s));
    std::vector<std::pair<int, int>> spells;
    for (std::size_t i = 0; i < count && i + 1 < changes.size(); ++i) {
      const lab::Time length = changes[i + 1].at - changes[i].at;
      spells.emplace_back(changes[i].value, (length.count() + 5) / 10 * 10);
    }
    return spells;
  }
};

TEST_P(Lamps, EachNumberLightsItsOwnLampInItsColour) {
  std::map<std::uint8_t, std::string> names{{order::kSpeakerLamp, "SPEAKER"},
                                            {order::kHoldLamp, "HOLD"},
                                            {order::kTransferLamp, "TRANSFER"},
                                            {order::kMessageLamp, "RING"}};
  for (int key = 1; key <= GetParam().function_keys(); ++key) names[key - 1] = function_key(key);
  EXPECT_EQ(phone().history().lamps.size(), names.size()) << "the start lights every lamp";

  for (const auto& [index, name] : names) {
    const bool one_colour = index >= order::kSpeakerLamp && index <= order::kTransferLamp;
    const std::uint8_t colour = one_colour ? 1 : index % 3 + 1;
    set({{index, order::kLit, colour}});
    EXPECT_THAT(lit(), ElementsAre(Pair(name, colour)));
    set({{index, order::kDark}});
  }
  set({{static_cast<std::uint8_t>(GetParam().function_keys()), order::kLit}});
  EXPECT_THAT(lit(), ElementsAre());
}

// The ring lamp has both colours on every board, each on a line of its own, under either of its
// numbers.
TEST_P(Lamps, TheRingLampShowsEachColourAndBoth) {
  for (const std::uint8_t colour : {1, 2, 3}) {
    set({{order::kMessageLamp, order::kLit, colour}});
    EXPECT_THAT(lit(), ElementsAre(Pair("RING", colour))) << int{colour};
    set({{order::kMessageLamp, order::kDark}});
    EXPECT_THAT(lit(), ElementsAre()) << int{colour};
  }
  // The ring pattern drives it by its other number, here in the first colour.
  phone().shell("led_report_message 5, 94, 1");
  ASSERT_TRUE(lab.run_until([&] { return phone().lamp("RING") != 0; }, 5s));
  EXPECT_EQ(phone().lamp("RING"), 1);
  phone().shell("led_report_message 3, 94");
}

TEST_P(Lamps, BlinkAtTheirRates) {
  set({{0, 1, 1}, {1, 3, 2}, {6, 5, 3}});
  EXPECT_THAT(watch("F01", 2), ElementsAre(Pair(1, 960), Pair(0, 960)));
  EXPECT_THAT(watch("F02", 2), ElementsAre(Pair(2, 240), Pair(0, 240)));
  EXPECT_THAT(watch("F07", 2), ElementsAre(Pair(3, 60), Pair(0, 60)));
}

TEST_P(Lamps, RingLampFollowsTheCadenceUntilItIsSwitchedOff) {
  order({order::ring(4), ring_lamp(true)});
  EXPECT_THAT(watch("RING", 4),
              ElementsAre(Pair(2, 400), Pair(0, 4000), Pair(2, 400), Pair(0, 200)));

  order({order::ring(0), ring_lamp(false)});
  phone().history().lamps["RING"].clear();
  lab.run(6s);
  EXPECT_THAT(phone().history().lamps["RING"], ElementsAre());

  // With the ring off there is no cadence to follow, and the lamp takes the first.
  order(ring_lamp(true));
  EXPECT_THAT(watch("RING", 2), ElementsAre(Pair(2, 1000), Pair(0, 2000)));
}

// The last ring type of the cadence table has no off-time, so the lamp goes dark for one step
// between its on-times; a ring type past the table's end has no cadence, and the lamp takes the
// first, as with no ring.
TEST_P(Lamps, TheRingLampFollowsTheLastCadenceAndTakesTheFirstForARingPastTheTable) {
  const struct {
    std::uint8_t ring;
    std::vector<std::pair<int, int>> spells;
  } rings[] = {
      {17, {{2, 1000}, {0, 20}}}, {18, {{2, 1000}, {0, 2000}}}, {255, {{2, 1000}, {0, 2000}}}};
  for (const auto& [ring, spells] : rings) {
    order({order::ring(ring), ring_lamp(true)});
    EXPECT_EQ(watch("RING", 2), spells) << int{ring};
    order({order::ring(0), ring_lamp(false)});
  }
}

// Rates 0 to 6 blink with half periods of 1, 16, 8, 4, 2, 1 and 16 counts of 60 ms; a larger rate
// is rate 6.
TEST_P(Lamps, EveryRateHasItsHalfPeriod) {
  const struct {
    int rate;
    int half_period;
  } rates[] = {{0, 60}, {2, 480}, {4, 120}, {6, 960}, {9, 960}};
  for (int lamp = 0; const auto& [rate, half_period] : rates) {
    phone().shell("led_report_message 2, " + std::to_string(lamp) + ", 1, " + std::to_string(rate));
    EXPECT_THAT(watch(function_key(lamp + 1), 2),
                ElementsAre(Pair(1, half_period), Pair(0, half_period)))
        << rate;
    phone().shell("led_report_message 3, " + std::to_string(lamp++));
  }
}

// The pattern starts with the first on-time, through which the lamp keeps its state, so a dark lamp
// first lights when the first on-time and off-time have passed.
TEST_P(Lamps, TheRingLampFirstLightsAfterTheFirstOnAndOffTimes) {
  order(ring_lamp(false));
  phone().history().lamps["RING"].clear();
  const lab::Time rung = lab.now();
  phone().shell("led_report_message 5, 94, 2");
  ASSERT_TRUE(lab.run_until([&] { return phone().lamp("RING") != 0; }, 5s));
  EXPECT_THAT(lab.now() - rung, testing::AllOf(testing::Ge(2980ms), testing::Le(3060ms)));
  phone().shell("led_report_message 3, 95");
}

TEST_P(Lamps, AColourThatDoesNotExistIsDark) {
  phone().shell("led_report_message 1, 0, 1");
  phone().shell("led_report_message 1, 1, 7");
  phone().shell("led_report_message 1, 128, 1");
  lab.run(100ms);
  EXPECT_THAT(lit(), ElementsAre(Pair("F01", 1)));
}

INSTANTIATE_TEST_SUITE_P(Every, Lamps, kEveryModel, testing::PrintToStringParamName());

// Without the task, a key's lamp is named by the key's number (1 to 21 the function keys, then the
// ring lamp, transfer, hold and speaker) or by its key code. The 7740K raises the numbers below 15
// by 7, onto the places of its two columns; its key codes are those of the 7750K's same columns.
class KeyLamps : public Lamps {};

TEST_P(KeyLamps, AreSetAtOnceByKeyNumberOrKeyCode) {
  const bool is_7740k = GetParam().model == "7740K";
  std::vector<std::pair<int, std::string>> keys;
  for (int number = 1; number <= 21; ++number) {
    keys.emplace_back(number, function_key(is_7740k && number >= 15 ? number - 7 : number));
  }
  keys.insert(keys.end(), {{22, "RING"},
                           {23, "TRANSFER"},
                           {24, "HOLD"},
                           {25, "SPEAKER"},
                           {48, "TRANSFER"},
                           {49, "HOLD"},
                           {50, "SPEAKER"}});
  for (int code = 64; code <= 84; ++code) {
    if (!is_7740k) keys.emplace_back(code, function_key(code - 63));
    if (is_7740k && code >= 71) keys.emplace_back(code, function_key(code - 70));
  }
  for (const auto& [key, name] : keys) {
    const bool one_colour = name == "TRANSFER" || name == "HOLD" || name == "SPEAKER";
    for (const int colour : {1, 2, 3}) {
      phone().shell("key_led_control " + std::to_string(key) + ", " + std::to_string(colour));
      lab.run(10ms);
      if (one_colour && colour == 2) {
        EXPECT_THAT(lit(), ElementsAre()) << key;
      } else {
        EXPECT_THAT(lit(), ElementsAre(Pair(name, one_colour ? 1 : colour))) << key;
      }
    }
    // Any other colour is dark.
    phone().shell("key_led_control " + std::to_string(key) + ", 4");
    lab.run(10ms);
    EXPECT_THAT(lit(), ElementsAre()) << key;
  }
  // Numbers and codes that name no lamp light nothing.
  for (const int key : {0, 26, 47, 51, 63, 85, is_7740k ? 64 : 127, is_7740k ? 70 : 128}) {
    phone().shell("key_led_control " + std::to_string(key) + ", 3");
    lab.run(10ms);
    EXPECT_THAT(lit(), ElementsAre()) << key;
  }
}

// Through the task, every lamp at once: the function keys', speaker, hold, transfer and the ring
// lamp, with a line on the console for each of the first 24.
TEST_P(KeyLamps, AreAllSetThroughTheTask) {
  phone().history().console.clear();
  phone().shell("key_led_all_modify 3");
  lab.run(100ms);
  std::map<std::string, int> all{{"SPEAKER", 1}, {"HOLD", 1}, {"TRANSFER", 1}, {"RING", 3}};
  for (int key = 1; key <= GetParam().function_keys(); ++key) all[function_key(key)] = 3;
  EXPECT_EQ(lit(), all);
  constexpr std::string_view kLine = "key_led_all...................\n";
  const std::string& console = phone().console();
  std::size_t lines = 0;
  for (auto at = console.find(kLine); at != std::string::npos; at = console.find(kLine, at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 24);

  phone().shell("key_led_all_modify 2");
  lab.run(100ms);
  all = {{"RING", 2}};
  for (int key = 1; key <= GetParam().function_keys(); ++key) all[function_key(key)] = 2;
  EXPECT_EQ(lit(), all);

  phone().shell("key_led_all_modify 0");
  lab.run(100ms);
  EXPECT_THAT(lit(), ElementsAre());
}

INSTANTIATE_TEST_SUITE_P(Both, KeyLamps, testing::Values(Variant{"7750K"}, Variant{"7740K"}),
                         testing::PrintToStringParamName());

// While the task is held its queue takes forty requests and refuses the next, which touches none of
// those waiting; once free, the task carries them out in turn.
using LampQueue = Registered;

TEST_F(LampQueue, HoldsFortyRequestsWhileTheTaskIsHeldAndRefusesTheNext) {
  phone().shell(R"(taskSuspend "tMVX_LED")");
  EXPECT_THAT(phone().shell("led_report_message 1, 38, 1"), testing::HasSubstr("value = 1 "));
  for (int sent = 1; sent < 40; ++sent) {
    ASSERT_THAT(phone().shell("led_report_message 1, 0, " + std::to_string(sent % 3 + 1)),
                testing::HasSubstr("value = 1 "))
        << sent;
  }
  EXPECT_THAT(phone().shell("led_report_message 3, 38"), testing::HasSubstr("value = 0 "));
  EXPECT_TRUE(phone().has_printed("[led_report_message]Queue error(rc=0, count=40)\n"));
  phone().shell(R"(taskResume "tMVX_LED")");
  lab.run(100ms);
  EXPECT_EQ(phone().lamp("SPEAKER"), 1);
  EXPECT_EQ(phone().lamp("F01"), 39 % 3 + 1);
}

// A lamp that is switched on or off stops blinking; the ring lamp switched on keeps following the
// ring pattern, which only switching it off ends.
using LampRequests = Registered;

TEST_F(LampRequests, ASteadyRequestEndsABlinkButNotTheRingPattern) {
  const auto changes_of = [&](const std::string& lamp, lab::Time time) {
    phone().history().lamps[lamp].clear();
    lab.run(time);
    std::vector<int> values;
    for (const auto& change : phone().history().lamps[lamp]) values.push_back(change.value);
    return values;
  };
  const struct {
    const char* lamp;
    const char* blink;
    const char* steady;
    int colour;
  } requests[] = {{"F01", "2, 0, 3, 4", "1, 0, 2", 2}, {"F02", "2, 1, 3, 4", "3, 1", 0}};
  for (const auto& [lamp, blink, steady, colour] : requests) {
    phone().shell(std::string("led_report_message ") + blink);
    EXPECT_THAT(changes_of(lamp, 500ms), testing::SizeIs(testing::Ge(3))) << lamp;
    phone().shell(std::string("led_report_message ") + steady);
    lab.run(50ms);
    EXPECT_EQ(phone().lamp(lamp), colour) << lamp;
    EXPECT_THAT(changes_of(lamp, 2s), ElementsAre()) << lamp;
  }

  // With no ring, the pattern has 1 s on, through which the lamp stays as it is, and 2 s off.
  phone().shell("led_report_message 5, 94, 2");
  lab.run(100ms);
  phone().shell("led_report_message 1, 94, 1");
  lab.run(50ms);
  EXPECT_EQ(phone().lamp("RING"), 1);
  EXPECT_THAT(changes_of("RING", 3500ms), ElementsAre(0, 2));
  // Either number of the lamp ends it.
  phone().shell("led_report_message 3, 94");
  lab.run(50ms);
  EXPECT_EQ(phone().lamp("RING"), 0);
  EXPECT_THAT(changes_of("RING", 4s), ElementsAre());
}

}  // namespace
}  // namespace tests
