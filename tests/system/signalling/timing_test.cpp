// When the telephone's key timers end, to the millisecond, as the call server sees their reports.
#include <set>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

class KeyTimes : public InEachDialect<Registered> {
 protected:
  KeyTimes() { server.setup().runs_calls = false; }
};
INSTANTIATE_TEST_SUITE_P(Both, KeyTimes, kDialects, dialect_name);

// The scan polls the keys every 10 ms and takes a press on the third poll after the one that first
// saw it, 30 ms on. From there the long press comes 420 ms later and each repeat 300 ms after the
// one before. A key put down at each millisecond of the scan's period so has its long press
// reported once at each of 450 to 459 ms after it went down.
TEST_P(KeyTimes, ALongPressComes420msAfterThePressAndEachRepeat300msAfterTheLast) {
  constexpr lab::Time kHeld = 1100ms;
  for (const char* key : {"5", "CALL", "VOL-"}) {
    std::multiset<lab::Time> long_presses;
    for (int phase = 0; phase < 10; ++phase) {
      lab.run(1ms);
      server.forget_reports();
      const lab::Time pressed = lab.now();
      phone().press(key, kHeld);
      lab.run(300ms);
      std::vector<lab::Report> while_held;
      for (const lab::Report& report : server.reports(lab::kEventReport)) {
        if (report.at - pressed < kHeld) while_held.push_back(report);
      }
      ASSERT_EQ(while_held.size(), 3) << key << " at " << phase;
      long_presses.insert(while_held[0].at - pressed);
      EXPECT_THAT(gaps(while_held), ElementsAre(300ms, 300ms)) << key << " at " << phase;
    }
    std::multiset<lab::Time> each_millisecond;
    for (lab::Time at = 450ms; at < 460ms; ++at) each_millisecond.insert(at);
    EXPECT_EQ(long_presses, each_millisecond) << key;
  }
}

using DialectTimes = InEachDialect<WithCallServer>;
INSTANTIATE_TEST_SUITE_P(Both, DialectTimes, kDialects, dialect_name);

// The dialect that the first answer shows stays on the display for 1000 ticks (2 s) before the
// telephone goes on, with the registration request in KP form or the next step of the HXR
// registration. The display is drawn before the wait starts, and the lab sees it a millisecond
// after the last write; the wait ends on a tick, at most one tick (2 ms) short of 2 s.
TEST_P(DialectTimes, TheDialectIsShownForTwoSecondsBeforeTheNextMessage) {
  const lab::Telephone& phone = start_registered(201);
  const std::string shown = is_kp() ? "SYSTEM : KP" : "SYSTEM : HXR";
  const auto& screens = phone.history().screens;
  const auto screen = std::ranges::find_if(screens, [&](const auto& stamped) {
    return !stamped.value.empty() && stamped.value[0] == shown;
  });
  ASSERT_NE(screen, screens.end());
  const auto reports = server.reports();
  const auto next = std::ranges::find_if(
      reports, [&](const lab::Report& report) { return report.at >= screen->at; });
  ASSERT_NE(next, reports.end());
  EXPECT_GE(next->at - screen->at, 1997ms);
  EXPECT_LE(next->at - screen->at, 1999ms);
}

using RefusalTimes = In<WithCallServer, Dialect::kp>;

// A refusal waits 200 ticks (400 ms) before it takes the display, which the LCD task then draws in
// a few milliseconds.
TEST_F(RefusalTimes, ARefusalIsShown400msAfterTheAnswer) {
  server.refuse_with(2);
  const lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "PHONEID"));
  const auto& screens = phone.history().screens;
  const auto shown = std::ranges::find_if(screens, [](const auto& stamped) {
    return !stamped.value.empty() && stamped.value[0] == "INVALID";
  });
  ASSERT_NE(shown, screens.end());
  lab::Time answered{};
  for (const lab::Report& request : server.reports(lab::kRegistrationRequest)) {
    if (request.at < shown->at) answered = request.at;
  }
  EXPECT_THAT(shown->at - answered, testing::AllOf(testing::Ge(400ms), testing::Le(420ms)));
}

using LinkTestTimes = InEachDialect<WithCallServer>;
INSTANTIATE_TEST_SUITE_P(Both, LinkTestTimes, kDialects, dialect_name);

// Each answered link test starts the next one's period, the one that the server's answer gives, but
// never less than 5 s; the next test leaves when it ends.
TEST_P(LinkTestTimes, EachLinkTestLeavesTheServersPeriodAfterTheLastWithFiveSecondsAtLeast) {
  const struct {
    std::uint16_t given;
    lab::Time period;
  } cases[] = {{3, 5s}, {5, 5s}, {6, 6s}, {9, 9s}};
  start_registered(201);
  for (const auto& [given, period] : cases) {
    // The answer to the next test brings the new period.
    server.setup().link_test_seconds = given;
    lab.run(2 * period + 10s);
    server.forget_reports();
    lab.run(4 * period + 1s);
    const auto tests = server.reports(lab::kLinkTest);
    ASSERT_GE(tests.size(), 4U) << given;
    for (const lab::Time gap : gaps(tests)) {
      EXPECT_GE(gap, period) << given;
      EXPECT_LE(gap, period + 10ms) << given;
    }
  }
}

using ReceiveTimes = In<Registered, Dialect::kp>;

// The receive task takes one datagram and then waits 2 ticks; each message that it sends on the
// way is followed by a tick of its own. So the answers to orders that wait together leave 3 ticks
// (6 ms) apart, once the first has brought the task onto the ticks.
TEST_F(ReceiveTimes, OrdersThatWaitTogetherAreAnsweredThreeTicksApart) {
  constexpr std::uint8_t kEcho = 114;
  server.forget_reports();
  server.send(address_of(201), std::vector<lab::Order>(8, large(kEcho, "")));
  lab.run(500ms);
  const std::vector<lab::Time> between = gaps(server.reports(kEcho));
  ASSERT_EQ(between.size(), 7U);
  EXPECT_THAT(between.front(), testing::AllOf(testing::Gt(4ms), testing::Le(6ms)));
  EXPECT_THAT(std::vector(between.begin() + 1, between.end()), testing::Each(6ms));
}

// The link monitor sees a cable that is back within half a second. Until the signalling client
// hears of it, the receive task leaves what arrives in the socket and looks again every 50 ticks
// (100 ms); so an order that arrives meanwhile is carried out a whole number of those rounds later,
// and a later one at once.
TEST_F(ReceiveTimes, AnOrderThatComesWithTheCableWaitsForTheRoundInWhichTheLinkIsSeen) {
  constexpr std::uint8_t kEcho = 114;
  for (const lab::Time after_plug : {0ms, 50ms, 100ms, 200ms, 1000ms}) {
    phone().set_link(lab::Port::lan, false);
    lab.run(2s);
    phone().set_link(lab::Port::lan, true);
    lab.run(after_plug);
    server.forget_reports();
    const lab::Time sent = lab.now();
    server.send(address_of(201), large(kEcho, ""));
    lab.run(1s);
    const auto answers = server.reports(kEcho);
    ASSERT_EQ(answers.size(), 1U) << after_plug.count();
    // The task wakes on a tick, up to a tick before a whole millisecond.
    const lab::Time waited = answers[0].at - sent + 1ms;
    if (after_plug >= 1000ms) {
      EXPECT_LE(waited, 10ms);
    } else {
      EXPECT_LE(waited % 100ms, 1ms) << after_plug.count() << " " << waited.count();
      EXPECT_THAT(waited / 100ms, testing::AllOf(testing::Ge(1), testing::Le(6)))
          << after_plug.count();
    }
    lab.run(3s);
  }
}

}  // namespace
}  // namespace tests::signalling
