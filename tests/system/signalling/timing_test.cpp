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

}  // namespace
}  // namespace tests::signalling
