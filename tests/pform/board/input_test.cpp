// Keys and the hook, from the board's contacts to the main task's queue, and the watchdog.
#include "pform/bsp/input/input.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "host/board/board.h"
#include "pform/application/core/main_task.h"
#include "pform/application/core/router.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/ui/key_map.h"
#include "pform/bsp/watchdog.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "port/chip.h"
#include "tests/support/in_task.h"
#include "tests/support/shell_routine.h"

namespace orv {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Works the keys and the hook of a simulated board and compares the messages that reach the main
// task's queue. A test hands its body to scanning, which first brings up the queue, the clocks and
// the keypad driver inside a task. The body then changes contacts, waits while the scans run, and
// takes the messages with reports. Taking them empties the queue, so each expectation covers only
// what came since the last one. The times are chosen around the 10 ms key scan and the 30 ms hook
// sample.
struct Report {
  int event;
  int key = 0;
  std::uint32_t argument = 0;

  bool operator==(const Report&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Report& report) {
    return out << '{' << report.event << ' ' << report.key << ' ' << report.argument << '}';
  }
};

Report down(int key) {
  return {UIU_EVENT_KEY_DOWN, key};
}
// A release carries 200 as its argument however long the key was held: the tests expect the same
// after 40 ms and after 3 s.
Report up(int key) {
  return {UIU_EVENT_KEY_UP, key, 200};
}

void wait(int milliseconds) {
  port::taskDelay(port::ms_to_ticks(milliseconds));
}

/// The test stands in for the main task. The board type is that of the 7740K.
class Input : public testing::Test {
 protected:
  // The callback only notes the time of a reset, so a test can run on after the watchdog strikes.
  // It writes to resets, which is therefore declared before the board and outlives it.
  explicit Input(host::BoardKind kind = host::BoardKind::orv7740k, int key_map = 2)
      : board(kind, [this](auto /*cause*/) { resets.push_back(host::now()); }) {
    set_key_mapping(key_map);
  }

  void scanning(const std::function<void()>& body) {
    tests::in_task([&] {
      mvxCreate();
      XqCreate({"MAIQ", 500}, &main_qid);
      main_mcb.mcb_main_ready = true;
      // The clocks are read before sys_vbus_clock is asked for the driver's bus clock, and the
      // keypad leaves reset before the driver sets it up.
      sys_clocks_init();
      port::tnetv1050_reset_ctrl(port::RESET_KEYPAD, port::OUT_OF_RESET);
      kpad_drv_init(kKeypadController, sys_vbus_clock());
      wait(4);  // Between two scans, so that each 10 ms from here holds exactly one.
      body();
      // The hook filter is left as a start finds it, with the handset down, for the next test.
      upgrade_param.busy = false;
      // 600 ms is well over the seven samples, 210 ms, that a lowered handset needs to count.
      set_hook_for(false, 600);
    });
  }

  static std::vector<Report> reports() {
    std::vector<Report> taken;
    while (const auto message = receive_message<appmain_msg>(main_qid, port::NO_WAIT)) {
      taken.push_back({message->kind, message->key, message->argument});
    }
    return taken;
  }

  // The waits run even when the board lacks the key, so a message that came in spite of that would
  // still be seen. By default the 100 ms after the release leave ample room for the three scans
  // that report it.
  bool press(std::string_view cap, int held = 100, int after = 100) {
    const bool exists = board.set_key(cap, true);
    wait(held);
    board.set_key(cap, false);
    wait(after);
    return exists;
  }

  void set_hook_for(bool lifted, int milliseconds) {
    board.set_hook(lifted);
    wait(milliseconds);
  }

  std::vector<host::Time> resets;
  host::Board board;
};

TEST_F(Input, AKeyCountsFromItsFourthScanAndIsReportedOnceHoweverLongItIsHeld) {
  scanning([&] {
    // Each press lasts three scans, one too few, and the 10 ms gap starts the count again. The
    // fifteen closed scans in all must not add up to a key.
    for (int bounce = 0; bounce < 5; ++bounce) press("5", 30, 10);
    EXPECT_THAT(reports(), IsEmpty());

    // Four scans make the press count. The 20 ms after it hold two open scans, so the release is
    // still to come, and the next 10 ms bring the third.
    press("5", 40, 20);
    EXPECT_THAT(reports(), ElementsAre(down(5)));
    wait(10);
    EXPECT_THAT(reports(), ElementsAre(up(5)));

    press("#", 3000);
    EXPECT_THAT(reports(), ElementsAre(down(15), up(15)));
  });
}

// Every press, not only the first, is released three scans after the key is let go.
TEST_F(Input, EachReleaseComesThreeScansAfterTheKeyIsLetGo) {
  scanning([&] {
    for (const char* cap : {"5", "5", "#"}) {
      board.set_key(cap, true);
      wait(100);
      board.set_key(cap, false);
      wait(20);
      EXPECT_EQ(reports().size(), 1U) << cap << ": only the press";
      wait(10);
      EXPECT_EQ(reports().size(), 1U) << cap << ": the release";
      wait(100);
    }
  });
}

TEST_F(Input, ASecondKeyWaitsUntilTheFirstIsReleased) {
  scanning([&] {
    board.set_key("1", true);
    wait(100);
    board.set_key("9", true);
    wait(100);
    board.set_key("1", false);
    // Key 9 is already down, so this only holds it for another 100 ms: about 30 until the release
    // of 1 counts, then 40 for the four scans of 9.
    press("9");
    EXPECT_THAT(reports(), ElementsAre(down(1), up(1), down(9), up(9)));
  });
}

TEST_F(Input, TheHookCountsAfterFiveSamplesUpAndSevenDown) {
  scanning([&] {
    set_hook_for(true, 4 * 30);
    set_hook_for(false, 600);
    EXPECT_THAT(reports(), IsEmpty());

    set_hook_for(true, 5 * 30);
    EXPECT_THAT(reports(), ElementsAre(Report{UIU_EVENT_HOOK_OFF}));
    // Six samples down are one short of seven, so the handset still counts as lifted and lifting
    // it again reports nothing.
    set_hook_for(false, 6 * 30);
    set_hook_for(true, 600);
    EXPECT_THAT(reports(), IsEmpty());
    set_hook_for(false, 7 * 30);
    EXPECT_THAT(reports(), ElementsAre(Report{UIU_EVENT_HOOK_ON}));
  });
}

// A change that turns back before it is reported counts from the start when it comes again.
TEST_F(Input, AHookChangeThatTurnsBackCountsAgainFromTheStart) {
  scanning([&] {
    // The handset is up for six samples in all, but never for more than four in a row, so the five
    // that are needed are not reached.
    set_hook_for(true, 4 * 30);
    set_hook_for(false, 2 * 30);
    set_hook_for(true, 2 * 30);
    set_hook_for(false, 600);
    EXPECT_THAT(reports(), IsEmpty());

    set_hook_for(true, 600);
    EXPECT_THAT(reports(), ElementsAre(Report{UIU_EVENT_HOOK_OFF}));
    // Likewise eight samples down in all, but at most six in a row where seven are needed.
    set_hook_for(false, 6 * 30);
    set_hook_for(true, 2 * 30);
    set_hook_for(false, 2 * 30);
    set_hook_for(true, 600);
    EXPECT_THAT(reports(), IsEmpty());
  });
}

TEST_F(Input, AHandsetThatIsUpAtTheStartIsReported) {
  board.set_hook(true);
  scanning([&] {
    // The filter starts from a lowered handset, so five samples of 30 ms turn the lifted one into
    // a report.
    wait(150);
    EXPECT_THAT(reports(), ElementsAre(Report{UIU_EVENT_HOOK_OFF}));
  });
}

TEST_F(Input, NothingIsReportedDuringAnUpgrade) {
  scanning([&] {
    upgrade_param.busy = true;
    press("5");
    set_hook_for(true, 300);
    EXPECT_THAT(reports(), IsEmpty());
    upgrade_param.busy = false;
  });
}

TEST_F(Input, TwentyMessagesWaitUnharmedAndTheNextAreRefused) {
  scanning([&] {
    std::vector<Report> expected;
    for (int digit = 0; digit <= 9; ++digit) {
      press(std::to_string(digit));
      expected.insert(expected.end(), {down(digit), up(digit)});
    }
    // Ten digits have left twenty messages, a press and a release each. What comes now must
    // neither join them nor push out an older one.
    press("*");
    EXPECT_EQ(cm_send_to_network_message(NETWORK_EVENT_LINK), 0);
    EXPECT_EQ(reports(), expected);
  });
}

TEST_F(Input, ATaskThatSpinsWithInterruptsLockedIsResetByTheWatchdog) {
  scanning([&] {
    port::tnetv1050_gpio_ctrl(kWatchdogGpio, port::GpioDirection::output);
    enable_refresh_watchdog();
    const auto spin_for = [](host::Time duration) {
      for (const host::Time end = host::now() + duration; host::now() < end;) port::spin(100'000);
    };
    spin_for(5s);
    EXPECT_THAT(resets, IsEmpty());

    // The lock holds until the body ends. While interrupts ran, five seconds of spinning did no
    // harm; now the refreshing stops as well.
    const port::InterruptLock lock;
    spin_for(1490ms);
    EXPECT_THAT(resets, IsEmpty());
    // That makes 1610 ms since the lock, so the reset has to fall between 1490 and 1610 ms after
    // it, and only once.
    spin_for(120ms);
    EXPECT_EQ(resets.size(), 1U);
  });
}

struct Layout {
  const char* name;
  host::BoardKind kind;
  int key_map;
  int function_keys;
  bool has_navigation;
};

class KeyMaps : public testing::WithParamInterface<Layout>, public Input {
 protected:
  // GetParam is static, so it may be called here, before the Input base has been built.
  KeyMaps() : Input(GetParam().kind, GetParam().key_map) {}
};

TEST_P(KeyMaps, EveryCapGivesItsCodeAndNoOtherKeyExists) {
  std::map<std::string, int> codes{
      {"*", 14},          {"#", 15},    {"VOL+", 16},   {"VOL-", 17}, {"REDIAL", 18},
      {"CONFERENCE", 19}, {"L1", 20},   {"CENTER", 21}, {"R1", 22},   {"SCROLL", 23},
      {"TRANSFER", 48},   {"HOLD", 49}, {"SPEAKER", 50}};
  constexpr int kAbsent = -1;
  for (int digit = 0; digit <= 9; ++digit) codes[std::to_string(digit)] = digit;
  // The order of the caps matters: they are numbered from 24 for MENU up to 32 for RIGHT.
  for (int code = 24;
       const char* cap : {"MENU", "CALL", "CANCEL", "END", "OK", "UP", "DOWN", "LEFT", "RIGHT"}) {
    codes[cap] = GetParam().has_navigation ? code++ : kAbsent;
  }
  for (int number = 1; number <= 21; ++number) {
    const int shift = number <= 14 ? 7 : 0;  // The 7740K's renumbering.
    codes[base::FixedText<3>::format("F%02d", number).c_str()] =
        number <= GetParam().function_keys ? 63 + number + shift : kAbsent;
  }
  scanning([&] {
    for (const auto& [cap, code] : codes) {
      // An absent key must fail twice over: the board does not know the cap, and no message comes.
      EXPECT_EQ(press(cap), code != kAbsent) << cap;
      EXPECT_EQ(reports(),
                (code == kAbsent ? std::vector<Report>{} : std::vector{down(code), up(code)}))
          << cap;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Models, KeyMaps,
                         testing::Values(Layout{"7730M", host::BoardKind::orv7730m, 1, 7, false},
                                         Layout{"7740K", host::BoardKind::orv7740k, 2, 14, true},
                                         Layout{"7750K", host::BoardKind::orv7750k, 3, 21, true}),
                         [](const auto& test) { return test.param.name; });

TEST(CurrentTime, IsTheCalendarClockInMilliseconds) {
  tests::in_task([] {
    // The nanoseconds are cut and not rounded: 123'999'999 ns gives 123 ms, not 124.
    port::clock_settime({1798563909, 123'999'999});
    EXPECT_EQ(tests::call_number("currentTime", {}), 1798563909123);
  });
}

}  // namespace
}  // namespace orv
