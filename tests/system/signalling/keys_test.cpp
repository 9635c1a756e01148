// Keys and the hook reach the call server, through the key scan.
#include <functional>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

// Works the lab telephone's keys and hook and checks which event reports reach the call server, in
// each signalling dialect. Input goes in through phone(), the lab's clock runs, and events()
// returns the payloads that arrived, as pairs of type and code. Reading them also empties the
// server's record, so headers and times must be looked at before events() is called. Expectations
// split on is_kp() where the dialects differ, as in what the release after a long hold reports.
// The trace test reads the telephone's console instead.
class Keys : public InEachDialect<Registered> {
 protected:
  Keys() { server.setup().runs_calls = false; }

  /// The type and the code of each event since the last call.
  Octets events() {
    Octets all;
    for (const lab::Report& report : server.reports(lab::kEventReport)) {
      all.insert(all.end(), report.payload.begin(), report.payload.end());
    }
    server.forget_reports();
    return all;
  }

  // One tap takes 100 ms, so a second tap of the same key goes down 50 ms after the first came up,
  // close enough to count as a bounce.
  void tap(std::string_view key) {
    phone().key_down(key);
    lab.run(50ms);
    phone().key_up(key);
    lab.run(50ms);
  }
};
INSTANTIATE_TEST_SUITE_P(Both, Keys, kDialects, dialect_name);

TEST_P(Keys, EveryKeyIsReportedOnReleaseWithItsCode) {
  phone().key_down("5");
  lab.run(200ms);
  EXPECT_THAT(events(), IsEmpty());
  phone().key_up("5");
  lab.run(200ms);
  // This comes before events(), which would forget the report. The length field 0x000e is 14: the
  // 12 header bytes shown here and the two of the payload.
  EXPECT_EQ(server.reports(lab::kEventReport).at(0).header,
            octets(is_kp() ? "7e80 0101 000e 06101011 29 00" : "7e80 0101 000e 028b1011 27 00"));
  EXPECT_EQ(events(), octets("0405"));

  phone().dial("0123456789*#");
  EXPECT_EQ(events(), octets("0400 0401 0402 0403 0404 0405 0406 0407 0408 0409 040a 040b"));

  // These codes are decimal and go out under type 0, where the digits have type 4. The F keys
  // tried fit 15 plus their number: F21 gives 36.
  const std::pair<const char*, std::uint8_t> function_keys[] = {
      {"VOL+", 45},   {"VOL-", 44}, {"REDIAL", 46},   {"CONFERENCE", 43}, {"L1", 76},
      {"CENTER", 77}, {"R1", 78},   {"SCROLL", 79},   {"MENU", 4},        {"CALL", 1},
      {"CANCEL", 5},  {"END", 2},   {"OK", 3},        {"UP", 9},          {"DOWN", 8},
      {"LEFT", 7},    {"RIGHT", 6}, {"TRANSFER", 42}, {"HOLD", 41},       {"SPEAKER", 40},
      {"F01", 16},    {"F11", 26},  {"F21", 36},
  };
  for (const auto& [key, code] : function_keys) {
    phone().press(key);
    EXPECT_THAT(events(), ElementsAre(0, code)) << key;
  }
}

TEST_P(Keys, AHeldKeyGivesALongPressAndThenRepeats) {
  // Taken before the press, because press() itself runs the clock.
  const lab::Time pressed = lab.now();
  phone().press("5", 1200ms);
  lab.run(2s);
  const auto reports = server.reports(lab::kEventReport);
  ASSERT_GE(reports.size(), 3);
  EXPECT_THAT(reports[0].at - pressed, about(440ms, 30ms));
  // With a first report at 440 ms and one each 300 ms, a hold of 1200 ms gives three: at about
  // 440, 740 and 1040 ms. Only those are measured, since a release report would not keep the beat.
  EXPECT_THAT(gaps({reports.begin(), reports.begin() + 3}), testing::Each(about(300ms, 10ms)));

  // A digit or CALL sends type 0x29 once and then 0x2a, with 0x30 added to its usual code: '#' is
  // 0x0b, so 0x3b. VOL+ repeats its ordinary report. The release column counts for HXR alone, as
  // KP reports no release after these holds.
  const struct {
    const char *key, *while_held, *release;
  } cases[] = {
      {"5", "2935 2a35 2a35", "0405"},
      {"#", "293b 2a3b 2a3b", "040b"},
      {"CALL", "2931 2a31 2a31", "0001"},
      {"VOL+", "002d 002d 002d", "002d"},
      {"CANCEL", "", "0005"},
      {"UP", "", "0009"},
  };
  // Drops the reports of the press timed above, which would otherwise be counted with the first
  // case.
  events();
  for (const auto& held : cases) {
    phone().press(held.key, 1200ms);
    EXPECT_EQ(events(), octets(std::string(held.while_held) + (is_kp() ? "" : held.release)))
        << held.key;
  }
  // Unlike CANCEL, REDIAL is still reported once in KP after a long hold.
  phone().press("REDIAL", 1200ms);
  EXPECT_EQ(events(), octets("002e")) << "it has no long press";
}

TEST_P(Keys, AnExpiryQueuedBehindTheReleaseDoesNotRepeatForEver) {
  // With the main task suspended, the release is queued before the timer that it would have
  // stopped.
  for (const lab::Time held : {200ms, 600ms}) {
    // A hold of 200 ms ends before the long press is due at 440 ms; one of 600 ms ends after it,
    // with the repeat at 740 ms still pending.
    phone().key_down("5");
    lab.run(held);
    phone().type("taskSuspend \"tMVX_MAIN\"\n");
    lab.run(20ms);
    phone().key_up("5");
    lab.run(1s);
    // Discards what was sent before the task resumes, such as the long press of the 600 ms hold.
    events();
    phone().shell("taskResume \"tMVX_MAIN\"");
    // Three seconds span ten repeat periods, so a repeat left running would show.
    lab.run(3s);
    EXPECT_EQ(events(), octets(is_kp() && held > 420ms ? "" : "0405")) << held.count();
  }
}

TEST_P(Keys, AFeatureKeyThatBouncesCountsOnceButADigitCountsTwice) {
  tap("REDIAL");
  tap("REDIAL");
  // Lets the bounce window run out, so that the next REDIAL counts as a new press.
  lab.run(200ms);
  EXPECT_EQ(events(), octets("002e"));
  tap("REDIAL");
  tap("7");
  tap("7");
  EXPECT_EQ(events(), octets("002e 0407 0407"));
}

TEST_P(Keys, TheHookIsReportedExceptInKpWithAHeadset) {
  phone().lift();
  phone().hang_up();
  EXPECT_EQ(events(), octets("0100 0200"));
  order(lab::order::switches({lab::order::kHeadsetOn}));
  phone().lift();
  phone().hang_up();
  EXPECT_EQ(events(), octets(is_kp() ? "" : "0100 0200"));
}

// The terminal set-up's headset byte puts the headset in use as its own order would.
TEST_P(Keys, TheTerminalSetUpsHeadsetByteStopsTheHookReportsInKp) {
  for (const char* headset : {"00", "01"}) {
    // The payload is 26 bytes long and the headset byte is number 21, counted from 0.
    order(normal(25, zeros(21) + headset + zeros(4)));
    phone().lift();
    phone().hang_up();
    // The std::string makes this compare the text; two plain literals would compare as pointers.
    const bool in_use = headset == std::string("01");
    EXPECT_EQ(events(), octets(is_kp() && in_use ? "" : "0100 0200")) << headset;
  }
}

TEST_P(Keys, NothingIsReportedWithoutARegistration) {
  server.fall_silent();
  ASSERT_TRUE(comes_to_show(phone(), "-Connect"));
  phone().press("5", 1s);
  phone().press("SPEAKER");
  phone().lift();
  EXPECT_THAT(events(), IsEmpty());
}

// The trace tells of each key and hook change and of the registration at that moment, and a key
// that cannot be held says so.
TEST_P(Keys, TheTraceNamesEachKeyWithTheRegistrationAndAKeyThatCannotBeHeldSaysSo) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  // Clears the console first, so that the result holds only what this act printed, and runs on for
  // 200 ms to let late lines arrive.
  const auto printed = [&](const std::function<void()>& act) {
    phone().history().console.clear();
    act();
    lab.run(200ms);
    return phone().console();
  };
  const std::string pressed = printed([&] { phone().press("5"); });
  // The key-down line has a comma and a space before the bracket, the key-up line neither.
  for (const char* line :
       {"uiu_action_api()", "[MCU]: Key Down(5)", "KP: UIU reporting key down, id=5, [AUTH]",
        "[MCU]: Key Up event(5)", "KP: UIU reporting key up, id=5[AUTH]"}) {
    EXPECT_THAT(pressed, testing::HasSubstr(line));
  }
  const std::string lifted = printed([&] { phone().lift(); });
  EXPECT_THAT(lifted, testing::HasSubstr("[MCU]: Hook Off."));
  EXPECT_THAT(lifted, testing::HasSubstr("KP: UIU reporting hook status, HOOK OFF[AUTH]"));
  const std::string put_back = printed([&] { phone().hang_up(); });
  EXPECT_THAT(put_back, testing::HasSubstr("[MCU]: Hook On."));
  EXPECT_THAT(put_back, testing::HasSubstr("KP: UIU reporting hook status, HOOK ON[AUTH]"));
  // 800 ms is long enough for the long press at about 440 ms and one repeat at about 740 ms.
  const std::string held = printed([&] { phone().press("7", 800ms); });
  for (const char* line : {"[MCU]: Longkey Press.(7)", "KP: Long Key Pressed, id=7",
                           "Long Repeated(7)", "KP: Long Key Repeated, id=7"}) {
    EXPECT_THAT(held, testing::HasSubstr(line));
  }
  const std::string bounced = printed([&] {
    tap("REDIAL");
    tap("REDIAL");
  });
  // The trace numbers keys in its own way: REDIAL is 18 here, but 46 in its event report.
  EXPECT_THAT(bounced,
              testing::HasSubstr("[MCU]: same key(18) pressed in the 100ms... key ignored"));
  EXPECT_THAT(printed([&] { tap("REDIAL"); }),
              testing::HasSubstr("[MCU]: timeout for same key check"));
  EXPECT_THAT(printed([&] { phone().press("CANCEL", 1200ms); }),
              testing::HasSubstr("Not Support Long Press Key ID(key=26)"));
  const std::string arrow = printed([&] { phone().press("UP", 1200ms); });
  EXPECT_THAT(arrow, testing::HasSubstr("Not Support Long Press Key ID(key=29)"));
  EXPECT_THAT(arrow, testing::HasSubstr("Not Support Continue Key ID(key=29)"));
  // Each of the four arrows is held and repeats, as the digits do.
  for (const auto& [name, key] : {std::pair{"UP", 29}, {"DOWN", 30}, {"LEFT", 31}, {"RIGHT", 32}}) {
    // The trace follows the hold and the repeat even for UP, which sends the server nothing while
    // it is held.
    const std::string held_arrow = printed([&] { phone().press(name, 800ms); });
    const std::string id = "(" + std::to_string(key) + ")";
    EXPECT_THAT(held_arrow, testing::HasSubstr("[MCU]: Longkey Press." + id)) << name;
    EXPECT_THAT(held_arrow, testing::HasSubstr("Long Repeated" + id)) << name;
  }

  server.fall_silent();
  // The display must show the loss first, or the keys would still be traced with [AUTH].
  ASSERT_TRUE(comes_to_show(phone(), "-Connect"));
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  const std::string unregistered = printed([&] {
    phone().press("5");
    phone().lift();
  });
  // The trace says "reporting" even without a registration, although no event then reaches the
  // server; only the bracket tells the two apart.
  EXPECT_THAT(unregistered, testing::HasSubstr("KP: UIU reporting key down, id=5, [NO AUTH]"));
  EXPECT_THAT(unregistered, testing::HasSubstr("KP: UIU reporting key up, id=5[NO AUTH]"));
  EXPECT_THAT(unregistered, testing::HasSubstr("KP: UIU reporting hook status, HOOK OFF[NO AUTH]"));
}

}  // namespace
}  // namespace tests::signalling
