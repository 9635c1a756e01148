// Two people call each other through the lab's server.
#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using Calls = InEachDialect<TwoTelephones>;
INSTANTIATE_TEST_SUITE_P(Both, Calls, kDialects, dialect_name);

TEST_P(Calls, LiftDialRingAnswerAndHangUp) {
  EXPECT_TRUE(comes_to_show(caller(), "Mon 15 Jan   09:00", 1s));
  caller().lift();
  caller().dial("202");
  callee().history().lamps.clear();
  lab.run(2s);
  EXPECT_TRUE(caller().shows("Calling 202"));
  EXPECT_TRUE(callee().shows("Call from 201"));
  EXPECT_GE(callee().history().lamps["RING"].size(), 4) << "the lamp flashes";

  callee().lift();
  lab.run(2s);
  EXPECT_THAT(caller().lcd(), ElementsAre("Talking to 202", testing::StartsWith("00:0")));
  EXPECT_EQ(callee().lamp("RING"), 0);
  EXPECT_EQ(callee().lamp("F01"), 1);

  caller().hang_up();
  lab.run(500ms);
  EXPECT_TRUE(caller().shows("Extension 201"));
  EXPECT_TRUE(callee().shows("Call ended"));
  callee().hang_up();
  EXPECT_TRUE(comes_to_show(callee(), "Extension 202", 1s));
  EXPECT_EQ(callee().lamp("F01"), 0);
}

TEST_P(Calls, BusyUnknownAndAbandoned) {
  const auto dial = [&](std::string_view number) {
    caller().lift();
    caller().dial(number);
    lab.run(500ms);
    const std::string outcome = caller().lcd().front();
    caller().hang_up();
    return outcome;
  };
  EXPECT_EQ(dial("9"), "No such number");
  EXPECT_EQ(dial("202"), "Calling 202");
  EXPECT_TRUE(comes_to_show(callee(), "Extension 202", 1s));
  callee().lift();
  EXPECT_EQ(dial("202"), "Busy");
}

TEST_P(Calls, HandsFreeWithMute) {
  caller().dial("202");
  ASSERT_TRUE(comes_to_show(callee(), "Call from 201", 2s));
  callee().press("SPEAKER");
  ASSERT_TRUE(comes_to_show(callee(), "Talking to 201", 2s));
  callee().press("HOLD");
  lab.run(1s);
  EXPECT_EQ(caller().lamp("SPEAKER"), 1);
  EXPECT_EQ(callee().lamp("HOLD"), 1);

  caller().press("SPEAKER");
  lab.run(1s);
  EXPECT_TRUE(callee().shows("Extension 202"));
  EXPECT_EQ(callee().lamp("SPEAKER") + callee().lamp("HOLD") + caller().lamp("SPEAKER"), 0);
}

}  // namespace
}  // namespace tests::signalling
