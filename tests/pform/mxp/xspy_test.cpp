// The trace log as the console shows it: its gates, its cut and its count of lost lines.
#include "pform/vxworks/mxp/src/xspy.h"

#include <gmock/gmock.h>

#include <string>

#include "host/program/events.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/task.h"
#include "tests/support/in_task.h"
#include "tests/support/new_program.h"
#include "tests/support/shell_routine.h"

namespace tests {
namespace {

using namespace orv;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

// Row 1, "ROOT", is in the table from the start, so no test adds a key that outlives it.
constexpr SpyKey kRoot = 1;

// The fixture registers itself as the receiver of host events, so everything sent to the console
// ends up in `printed`. Its name hides the trace function inside the tests, which is why they call
// `orv::Xspy` with the qualifier.
class Xspy : public testing::Test, host::Events {
 protected:
  Xspy() { host::report_events_to(this); }
  // The registered pointer refers to this object and the spy level is global, so both are reset
  // before the next test starts.
  ~Xspy() override {
    host::report_events_to(nullptr);
    gw_config_record.spy_level = 0;
  }

  /// Runs `body` with the executive and its print task, the system's spy level at `system` and
  /// the key's threshold at 0. Returns what reached the console once the print task was done.
  std::string console_of(std::uint8_t system, const std::function<void()>& body) {
    // One test may call this many times, and each result must hold only its own output.
    printed.clear();
    in_task([&] {
      mvxCreate();
      gw_config_record.spy_level = system;
      // The table outlives the test, so the old threshold is saved here and put back after the
      // body, even when the body sets another one.
      const std::uint32_t threshold = XspyGetLevel(kRoot);
      XspySetLevel(kRoot, SPY_INFO);
      body();
      // The print task writes the lines, so this task gives up the processor for two ticks before
      // `printed` is read.
      port::taskDelay(2);
      XspySetLevel(kRoot, threshold);
    });
    return printed;
  }

  std::string printed;

 private:
  void console(std::string_view text) override { printed += text; }
};

TEST_F(Xspy, CutsALongMessageTo233CharactersAndEndsTheLine) {
  // The message has 230 + 9 + 61 = 300 characters. The distinct letters after the run of a's show
  // exactly where the cut falls: 233 characters end at "bcd".
  const std::string message = std::string(230, 'a') + "bcdefghij" + std::string(61, 'z');
  const std::string shown =
      console_of(0, [&] { orv::Xspy(kRoot, SPY_FATAL, "%s", message.c_str()); });
  EXPECT_THAT(shown, MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\[[0-9][0-9][0-9]\\] : "
                                  "a{230}bcd\r\n"));
}

TEST_F(Xspy, LevelSixIsNeverPrintedAndTheSystemLevelSixSilencesAllButTheFlowTrace) {
  struct Case {
    std::uint8_t system;
    // Selects `Xspy_p`, the flow trace, instead of `orv::Xspy`.
    bool flow;
    SpyLevel level;
    std::string_view shown;  ///< Empty when nothing is printed.
  };
  // System levels 6 and 7 silence a fatal line from `orv::Xspy`, while at 6 the flow trace still
  // prints, with four leading dots for SPY_ENTER and two for SPY_EVENT. SPY_OFF prints on neither
  // path.
  const Case cases[] = {
      {5, false, SPY_FATAL, " : line\r\n"},
      {5, false, SPY_OFF, ""},
      {5, true, SPY_OFF, ""},
      {6, false, SPY_FATAL, ""},
      {7, false, SPY_FATAL, ""},
      {6, true, SPY_FATAL, " : line\r\n"},
      {6, true, SPY_ENTER, " : ....line\r\n"},
      {6, true, SPY_EVENT, " : ..line\r\n"},
      {0, false, SPY_INFO, " : line\r\n"},
  };
  for (const Case& line : cases) {
    const std::string shown = console_of(line.system, [&] {
      if (line.flow) {
        Xspy_p(kRoot, line.level, "%s", "line");
      } else {
        orv::Xspy(kRoot, line.level, "%s", "line");
      }
    });
    SCOPED_TRACE(testing::Message() << "system " << int{line.system} << ", level " << line.level
                                    << (line.flow ? ", flow" : ""));
    // Empty output is compared whole, because `substr(13)` throws on a shorter string. Otherwise
    // the 13 characters skipped are the time stamp, such as "17:05:09[123]".
    if (line.shown.empty()) {
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_EQ(shown.substr(13), line.shown);
    }
  }
}

TEST_F(Xspy, ALineBelowTheKeysThresholdIsDropped) {
  const std::string shown = console_of(0, [] {
    // The threshold is inclusive: a line at SPY_MAJOR itself still passes.
    XspySetLevel(kRoot, SPY_MAJOR);
    orv::Xspy(kRoot, SPY_MINOR, "minor");
    orv::Xspy(kRoot, SPY_MAJOR, "major");
  });
  EXPECT_THAT(shown, Not(HasSubstr("minor")));
  EXPECT_THAT(shown, HasSubstr(" : major\r\n"));
}

TEST_F(Xspy, ALineThatFindsNoBufferIsCountedOnTheNextLineThatGetsThrough) {
  const std::string shown = console_of(0, [] {
    {
      // The print task cannot run, so the 400 buffers all wait to be printed.
      const port::PreemptionLock lock;
      for (int line = 1; line <= 401; ++line) orv::Xspy(kRoot, SPY_FATAL, "line %d", line);
    }
    // With the lock released, the print task empties the queue and frees buffers for "after".
    port::taskDelay(2);
    orv::Xspy(kRoot, SPY_FATAL, "after");
  });
  EXPECT_THAT(shown, HasSubstr(" : line 400\r\n"));
  EXPECT_THAT(shown, Not(HasSubstr(" : line 401\r\n")));
  EXPECT_THAT(shown, ContainsRegex("line 400\r\n\\*\\*\\*\\*\\*\\*\\*\\*\\*\\* - 1 SPY messages "
                                   "discarded\n[^\n]* : after\r\n$"));
  EXPECT_EQ(shown.find("discarded"), shown.rfind("discarded")) << "the notice comes once";
}

TEST_F(Xspy, ShowTimePrintsOrGivesTheDateAndTimeOfTheClockPlusItsOffset) {
  printed.clear();
  in_task([] {
    // 2026-12-29 17:05:09.123
    port::clock_settime({1798563909, 123'000'000});
    // A missing value and a value without text both become "(none)".
    const auto show = [](int kind) {
      const auto value = call_routine("ShowTime", {{kind}});
      return value && value->text ? std::string(*value->text) : std::string("(none)");
    };
    EXPECT_EQ(show(2), "2026-12-29");
    EXPECT_EQ(show(3), "17:05:09");
    EXPECT_EQ(show(4), "17:05:09[123]");
    EXPECT_EQ(show(0), "(none)");
    EXPECT_EQ(show(5), "(none)");
    EXPECT_EQ(show(1), "(none)");
    // The offset is in seconds: two days and seven hours after 17:05:09 on 29 December is 00:05:09
    // on 1 January, and nine less gives 00:05:00.
    call_routine("show_time_offset", {{2 * 86400 + 7 * 3600 - 9}});
    EXPECT_EQ(show(2), "2027-01-01");
    EXPECT_EQ(show(3), "00:05:00");
    EXPECT_EQ(show(1), "(none)");
    // The offset stays in force between calls, so it is set back to zero for later tests.
    call_routine("show_time_offset", {{0}});
  });
  EXPECT_EQ(printed,
            "Current Time: 2026-12-29[17:05:09]\n"
            "Current Time: 2027-01-01[00:05:00]\n");
}

TEST(SpyKeys, TakeSeventyTwoKeysBesideTheirOwnTwoAndGiveTheNextRowZero) {
  // Keys are never removed, so the test runs in a program of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed expectations in the child process do not reach the parent, so the exit code carries the
  // result.
  EXPECT_EXIT(
      {
        EXPECT_EQ(kv_spy_table_add_entry("dsp", SPY_OFF), 2);
        EXPECT_EQ(kv_spy_table_add_entry("DSP", SPY_INFO), 2);
        EXPECT_STREQ(kv_spy_get_name(2), "DSP");
        EXPECT_EQ(XspyGetLevel(2), SPY_OFF) << "a second registration keeps the level";
        for (SpyKey key = 3; key <= 73; ++key) {
          const std::string name = "K" + std::to_string(key);
          // Row 40 gets level 40 % 7 = 5. Registering "k40" later finds the same row despite the
          // case and leaves that level alone, as the check after the restore shows.
          EXPECT_EQ(kv_spy_table_add_entry(name, key % 7), key);
        }
        EXPECT_EQ(kv_spy_table_add_entry("ONE MORE", SPY_INFO), kSpyAllKeys);
        EXPECT_STREQ(kv_spy_get_name(74), "") << "the end marker stays";
        EXPECT_EQ(kv_spy_table_add_entry("k40", SPY_INFO), 40) << "a known key is still found";

        XspySetLevel(kSpyAllKeys, SPY_FATAL);
        XspyRestoreLevels();
        EXPECT_EQ(XspyGetLevel(2), SPY_OFF);
        EXPECT_EQ(XspyGetLevel(40), 40U % 7);
        EXPECT_EQ(XspyGetLevel(1), SPY_MINOR);
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "")
      << "a check failed in the new program";
}

TEST(SpyKeys, DestinationsAndThresholdsAreKeptPerNamedRowAndKeyZeroSetsThemAll) {
  tests::in_a_new_program([] {
    EXPECT_EQ(kv_spy_table_add_entry("dsp", SPY_OFF, 4), 2);
    EXPECT_EQ(XspyGetDest(2), 4U);
    EXPECT_EQ(XspySetDest(1, 9), 0);
    EXPECT_EQ(XspyGetDest(1), 9U);
    EXPECT_EQ(XspyGetDest(2), 4U);
    // Key zero writes row 0 and the named rows 1 and 2, but stops short of the end marker in row
    // 3.
    EXPECT_EQ(XspySetDest(kSpyAllKeys, 7), 0);
    for (const int key : {0, 1, 2}) EXPECT_EQ(XspyGetDest(static_cast<SpyKey>(key)), 7U) << key;
    EXPECT_EQ(XspyGetDest(3), 0U) << "the end marker";
    EXPECT_EQ(XspyGetDest(75), 0U);

    EXPECT_EQ(XspySetLevel(1, SPY_FATAL), 0);
    EXPECT_EQ(XspyGetLevel(3), 0U) << "the end marker keeps its level";
    // Row 74 is the last one, so key 75 is outside the table and reads as SPY_OFF.
    EXPECT_EQ(XspyGetLevel(75), SPY_OFF);
    // Returns the key when the row is filled and 0 when it is not.
    EXPECT_EQ(kv_spy_table_set_entry(2, SPY_EVENT), 2);
    EXPECT_EQ(XspyGetLevel(2), SPY_EVENT);
    EXPECT_EQ(kv_spy_table_set_entry(3, SPY_EVENT), 0) << "a row that is not filled";
    EXPECT_EQ(XspyGetLevel(3), 0U);
    EXPECT_EQ(kv_spy_table_set_entry(75, SPY_EVENT), 0);
    EXPECT_EQ(MXSpyKeyInfo(75), nullptr);
    EXPECT_EQ(kv_spy_get_name(75), nullptr);
    EXPECT_STREQ(kv_spy_get_name(74), "");
    // The 7 written through key zero replaced the 4 given at registration, and setting the level
    // afterwards left it in place.
    EXPECT_EQ(MXSpyKeyInfo(2)->destination, 7U);
  });
}

}  // namespace
}  // namespace tests
