// When the telephone's waits end, as what it sends shows, on the lab's clock.
#include <optional>
#include <utility>
#include <vector>

#include "base/hex.h"
#include "tests/support/system_test.h"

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

}  // namespace
}  // namespace tests
