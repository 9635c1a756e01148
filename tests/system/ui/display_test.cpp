// What a call server's orders look like on each kind of display.
#include <iconv.h>

#include <sstream>

#include "tests/support/menu_user.h"

namespace tests {
namespace {

namespace order = lab::order;
using lab::Screen;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::chrono::sys_seconds kMonday{std::chrono::sys_days(std::chrono::year(2024) / 1 / 15)};
/// "안녕" in KS X 1001.
constexpr const char* kHello = "\xBE\xC8\xB3\xE7";

enum DisplayCode : char {
  kClearLower = 3,
  kShiftLeft = 6,
  kShiftRight = 7,
  kText = 8,
  kMove = 29,
  kTwoByteText = 30
};

lab::Order display(const std::string& commands) {
  const std::string payload = '\0' + commands + '\0';
  return {lab::kNormal, 19, {payload.begin(), payload.end()}};
}

std::string text(const std::string& characters, char code = kText) {
  return std::string{code, static_cast<char>(characters.size())} + characters;
}

lab::Order ticker(std::uint8_t command, const std::string& news = {}) {
  const std::string payload = std::string(7, '\0') + static_cast<char>(news.size()) + news;
  return {lab::kSpot, 0, {payload.begin(), payload.end()}, 0x40, command};
}

class Display : public Registered, public testing::WithParamInterface<Variant> {
 protected:
  Display() : Registered({.dialect = lab::Dialect::hxr, .runs_calls = false}) {
    phone_setup = GetParam().setup();
  }

  static bool has_font() { return GetParam().lcd == "KOR"; }

  /// One line of each screen that comes in that time.
  std::vector<std::string> watch(std::size_t line, lab::Time time) {
    phone().history().screens.clear();
    lab.run(time);
    std::vector<std::string> lines;
    for (const auto& screen : phone().history().screens) lines.push_back(screen.value[line]);
    return lines;
  }

  void start_clock() {
    order({order::show("Desk 201"), order::set_time(kMonday + 13h + 5min),
           order::set_date_text(kMonday), order::switches({order::kClock12, order::kClockOn})});
  }

  static std::string clock_line(const std::string& time) {
    return (has_font() ? "Mon 15 Jan " : "Mon 15 Jan   ") + time;
  }
};

TEST_P(Display, ShowsAScreenAsOneChangeAndCutsWhatDoesNotFit) {
  phone().history().screens.clear();
  order(order::show("ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::string("A ") + kHello + " 1~2"));
  EXPECT_EQ(phone().lcd(), has_font() ? (Screen{"ABCDEFGHIJKLMNOP", "A 안녕 1→2"})
                                      : (Screen{"ABCDEFGHIJKLMNOPQRSTUVWX", "A ���� 1~2"}));
  EXPECT_EQ(phone().history().screens.size(), 1);
}

TEST_P(Display, DeletesAndInsertsInBothLines) {
  const char field = has_font() ? 0x10 : 0x14;
  const std::string indent = has_font() ? "" : "    ";
  order({order::show("ABCDE"), display(std::string{kMove, field} + text(std::string(10, ' '))),
         display(std::string{kMove, field} + text("1") + text("2") + text("3"))});
  order(display({kShiftLeft, 0x01, kShiftLeft, static_cast<char>(field + 1)}));
  EXPECT_THAT(phone().lcd(), ElementsAre("ACDE", indent + "13"));

  order(display({kShiftRight, 0x02, kShiftRight, field}));
  EXPECT_THAT(phone().lcd(), ElementsAre("ACDDE", indent + "313"));
}

// An empty input field takes a text without its trailing blanks, but keeps a blank of a text of
// blanks; a short text is then typed into the field where it stands. A shift on the second line
// draws the field.
TEST_P(Display, AnEmptyInputFieldTakesATextWithoutItsTrailingBlanks) {
  const char field = has_font() ? 0x10 : 0x14;
  const std::string indent = has_font() ? "" : "    ";
  order({order::show("Top", ""), display(std::string{kMove, field} + text("ABC       ")),
         display({kShiftRight, static_cast<char>(field + 5)})});
  EXPECT_THAT(phone().lcd(), ElementsAre("Top", indent + "ABC"));

  order({display(std::string{kMove, field} + text(std::string(10, ' '))),
         display(std::string{kMove, static_cast<char>(field + 1)} + text("Z")),
         display({kShiftLeft, static_cast<char>(field + 5)})});
  EXPECT_THAT(phone().lcd(), ElementsAre("Top", indent + " Z"));

  // A text of ten characters is no typing: the character display takes it as a new field, the font
  // display's field stays as it was.
  order({display(std::string{kMove, field} + text("ABCDEFGHIJKL")),
         display(std::string{kMove, static_cast<char>(field + 1)} + text("0123456789")),
         display({kShiftLeft, 0x1F})});
  EXPECT_THAT(phone().lcd(),
              ElementsAre("Top", indent + (has_font() ? "ABCDEFGHIJKL" : "0123456789")));
}

// Opening a place in the input field pushes its last character out of the character display's 16;
// the font display's field is as long as its line.
TEST_P(Display, TheCharacterDisplaysInputFieldHoldsSixteenCharacters) {
  const char field = has_font() ? 0x10 : 0x14;
  const std::string indent = has_font() ? "" : "    ";
  order({order::show("Top", ""), display(std::string{kMove, field} + text("ABCDEFGHIJKLMNOP")),
         display({kShiftRight, field})});
  EXPECT_THAT(phone().lcd(), ElementsAre("Top", indent + " ABCDEFGHIJKLMNO"));
  order(display({kShiftLeft, field}));
  EXPECT_THAT(phone().lcd(),
              ElementsAre("Top", indent + (has_font() ? "ABCDEFGHIJKLMNOP" : "ABCDEFGHIJKLMNO")));
}

// The copy of a line holds 40 characters: what a text would put beyond is dropped, and a shift at
// the 40th place or beyond changes nothing.
TEST_P(Display, TheCopyOfALineHoldsFortyCharacters) {
  order({order::show("", "Second"),
         display(std::string{kMove, 0x0F} + text("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))});
  const std::string copies = "lcd_mcb.line1    = " + std::string(15, ' ') +
                             "ABCDEFGHIJKLMNOPQRSTUVWXY\nlcd_mcb.line2    = Second" +
                             std::string(34, ' ') + "\n";
  EXPECT_THAT(phone().shell("lcd_buffer_display"), HasSubstr(copies));
  order(display({kShiftLeft, 0x28, kShiftRight, 0x28, kShiftLeft, 0x2F}));
  EXPECT_THAT(phone().shell("lcd_buffer_display"), HasSubstr(copies));
}

// A text of two-byte characters moves the position one cell less than it takes, and a line of 18
// blanks or more is kept in the copy but not shown.
TEST_P(Display, TwoByteTextLeavesThePositionOnItsLastCellAndAWholeLineOfBlanksUnshown) {
  const auto position = [&] {
    const std::string shown = phone().shell("lcd_buffer_display");
    const std::size_t at = shown.find("lcd_mcb.position = ");
    return shown.substr(at, shown.find('\n', at) - at);
  };
  order({order::show("ABCDEFGH", "Second"),
         display(std::string{kMove, 0x01} + text(std::string(18, ' '), kTwoByteText))});
  EXPECT_THAT(phone().lcd(), ElementsAre("ABCDEFGH", "Second"));
  EXPECT_EQ(position(), has_font() ? "lcd_mcb.position = (36, 0)" : "lcd_mcb.position = (18, 0)");
  EXPECT_THAT(phone().shell("lcd_buffer_display"),
              HasSubstr("lcd_mcb.line1    = A" + std::string(39, ' ') + "\n"));

  // The shell drew the lines from their copies.
  order(display(std::string{kMove, 0x01} + text("xy", kTwoByteText)));
  EXPECT_THAT(phone().lcd(), ElementsAre("Axy", "Second"));
  EXPECT_EQ(position(), "lcd_mcb.position = (2, 0)");

  order(display(std::string{kMove, 0x00} + text(std::string(17, ' '), kTwoByteText)));
  EXPECT_THAT(phone().lcd(), ElementsAre("", "Second"));
}

// A position's nibble reaches column 15; on the character display the lines 4 and 5 stand for
// columns 16 to 31 of lines 0 and 1. The font display has no such lines, and stays where it is.
TEST_P(Display, PositionsBeyondColumn15AreLinesFourAndFiveOfTheCharacterDisplay) {
  order({order::show("", ""), display(std::string{kMove, 0x01} + text("ab")),
         display(std::string{kMove, 0x41} + text("AB")),
         display(std::string{kMove, 0x52} + text("CD")),
         display(std::string{kMove, 0x23} + text("ef"))});
  // Line 2 is no line of either.
  if (has_font()) {
    EXPECT_THAT(phone().lcd(), ElementsAre(" abABCDef", ""));
  } else {
    EXPECT_THAT(phone().lcd(),
                ElementsAre(" ab" + std::string(14, ' ') + "AB", std::string(18, ' ') + "CDef"));
  }
  // The server's next text would go on from there.
  EXPECT_THAT(
      phone().shell("lcd_buffer_display"),
      HasSubstr(has_font() ? "lcd_mcb.position = (9, 0)\n" : "lcd_mcb.position = (22, 1)\n"));
}

TEST_P(Display, ClockBlinksItsColonAndFollowsTheServersTime) {
  start_clock();
  EXPECT_THAT(watch(1, 1500ms),
              ElementsAre(clock_line("01:05"), clock_line("01 05"), clock_line("01:05")));

  order(order::switches({order::kClock24}));
  EXPECT_TRUE(comes_to_show(phone(), "13:06", 60s));
  order({order::set_time(kMonday + 30min), order::switches({order::kClock12})});
  EXPECT_TRUE(comes_to_show(phone(), "00:30", 1s));

  order(order::switches({order::kClockOff}));
  EXPECT_THAT(watch(1, 2s), ElementsAre());
}

// Switched on, the clock waits 20 ticks before it blanks its line and shows the time.
TEST_P(Display, TheClockFirstShowsTwentyTicksAfterItIsSwitchedOn) {
  order({order::show("Desk 201", "Line 2"), order::set_time(kMonday + 13h + 5min),
         order::set_date_text(kMonday)});
  const lab::Time switched = lab.now();
  phone().shell("lcd_report_message 0, 12");
  ASSERT_TRUE(lab.run_until([&] { return phone().lcd()[1] != "Line 2"; }, 1s));
  // 40 ms, and the few that the shell and the display take to settle.
  EXPECT_THAT(lab.now() - switched, testing::AllOf(testing::Ge(40ms), testing::Le(44ms)));
}

// A date before any time sets the clock to noon, at the start of its minute.
TEST_P(Display, ADateBeforeAnyTimeStartsTheClockAtNoon) {
  order({order::show("Desk 201"), order::set_date_text(kMonday),
         order::switches({order::kClock24, order::kClockOn})});
  const lab::Time dated = lab.now() - 400ms;
  EXPECT_TRUE(comes_to_show(phone(), "12:00", 1s));
  EXPECT_THAT(phone().shell("main_time"), HasSubstr("The time is 2005-01-01 12:00:"));
  ASSERT_TRUE(comes_to_show(phone(), "12:01", 61s));
  // A whole minute after the date, as the system clock: no server has given a time to add.
  EXPECT_THAT(lab.now() - dated, testing::AllOf(testing::Ge(60s), testing::Le(61s)));
  // On the twelve-hour clock noon is 12 as well.
  order(order::switches({order::kClock12}));
  lab.run(1s);
  EXPECT_THAT(watch(1, 1s), testing::Contains(testing::HasSubstr("12:01")));
}

// Starting, the clock blanks its line first, so nothing of a longer text is left beside it.
TEST_P(Display, TheClockTakesItsWholeLine) {
  order(order::show("Desk 201", std::string(32, 'X')));
  order({order::set_time(kMonday + 13h + 5min), order::set_date_text(kMonday),
         order::switches({order::kClock12, order::kClockOn})});
  lab.run(1s);
  EXPECT_THAT(phone().lcd()[1], testing::AnyOf(clock_line("01:05"), clock_line("01 05")));
}

// The clock shows at most 20 characters of the date, and the time over them from column 12 of the
// character display; the font display's line holds 16 characters, and the time from column 10.
TEST_P(Display, TheClockShowsTwentyCharactersOfTheDate) {
  order({order::show("Desk 201"), order::set_time(kMonday + 13h + 5min)});
  phone().shell(R"(lcd_report_message 2, 2, 0, "ABCDEFGHIJKLMNOPQRSTUVWXY")");
  order(order::switches({order::kClock12, order::kClockOn}));
  lab.run(1s);
  const std::string shown = has_font() ? "ABCDEFGHIJ %s" : "ABCDEFGHIJKL %sST";
  const auto with = [&](const char* time) {
    std::string line = shown;
    return line.replace(line.find("%s"), 2, time);
  };
  EXPECT_THAT(phone().lcd()[1], testing::AnyOf(with("01:05"), with("01 05")));
}

// The shell shows whether a time came, the clock's and the date's modes (a date mode above 3 is 0),
// the telephone's id and the last texts.
TEST_P(Display, TheShellShowsWhatTheDisplayHolds) {
  const auto shown = [&] { return phone().shell("lcd_show_info"); };
  EXPECT_THAT(shown(), HasSubstr("Time Get flag     : FALSE\n"));
  start_clock();
  order(display(text("one") + std::string{kMove, 0} + text("two") + text("hi", kTwoByteText)));
  const std::string info = shown();
  EXPECT_THAT(info, HasSubstr("----------------------------------------\n"
                              "Spy level         : "));
  EXPECT_THAT(info, HasSubstr("Clock timer       : created\n"
                              "Time Get flag     : TRUE\n"
                              "Clock mode        : 12HOUR\n"));
  EXPECT_THAT(info, HasSubstr("Phone id          : 201:\n"));
  EXPECT_THAT(info, HasSubstr("Char data         : two\n"));
  // The whole block, in its frame: the trace is off, the duration has its place at the start of
  // the first line and the date at the start of the second.
  EXPECT_THAT(info, testing::StartsWith("----------------------------------------\n"
                                        "Spy level         : 6\n"
                                        "Clock timer       : created\n"
                                        "Time Get flag     : TRUE\n"
                                        "Clock mode        : 12HOUR\n"
                                        "Date mode         : 0\n"
                                        "Duration position : (0, 0)\n"
                                        "Date position     : (0, 1)\n"
                                        "Phone id          : 201:\n"
                                        "Date data         : Mon 15 Jan\n"
                                        "Char data         : two\n"
                                        "Two Char data     : hi\n"
                                        "----------------------------------------\n"));
  order(order::switches({order::kClock24}));
  EXPECT_THAT(shown(), HasSubstr("Clock mode        : 24HOUR\n"));
  for (const int mode : {0, 1, 2, 3, 4, 9}) {
    phone().shell("lcd_report_message 0, 6, " + std::to_string(mode));
    lab.run(50ms);
    EXPECT_THAT(shown(),
                HasSubstr("Date mode         : " + std::to_string(mode > 3 ? 0 : mode) + "\n"))
        << mode;
  }
}

// Clearing a line blanks the telephone's copy of it too, and the shell shows both copies.
TEST_P(Display, ClearingALineBlanksItsCopy) {
  order(order::show("First", "Second"));
  EXPECT_THAT(phone().shell("lcd_buffer_display"), HasSubstr("lcd_mcb.line2    = Second "));
  order(display({kClearLower}));
  const std::string blank(40, ' ');
  EXPECT_THAT(phone().shell("lcd_buffer_display"),
              HasSubstr("lcd_mcb.line1    = First" + blank.substr(5) +
                        "\nlcd_mcb.line2    = " + blank + "\nlcd_mcb.position = (0, 1)\n"));

  constexpr char kClearUpper = 2;
  order({order::show("First", "Second"), display({kClearUpper})});
  EXPECT_THAT(phone().lcd(), ElementsAre("", "Second"));
  EXPECT_THAT(phone().shell("lcd_buffer_display"),
              HasSubstr("lcd_mcb.line1    = " + blank + "\nlcd_mcb.line2    = Second" +
                        blank.substr(6) + "\nlcd_mcb.position = (0, 0)\n"));
}

TEST_P(Display, DurationCountsFromWhereTheServerSays) {
  const lab::Order from_59_58{lab::kNormal, 16, {0, 0, 0x59, 0x58}};
  order({order::show("Talk"), order::place_duration(has_font() ? 0x0B : 0x0F), from_59_58});
  const std::string talk = "Talk" + std::string(has_font() ? 7 : 15, ' ');
  EXPECT_EQ(phone().lcd()[0], talk + "59:59");
  EXPECT_THAT(watch(0, 2s), ElementsAre(talk + "60:00", talk + "60:01"));

  order(order::stop_duration());
  EXPECT_THAT(watch(0, 2s), ElementsAre());
}

// A position's high nibble is the line and its low nibble the column, which the font display
// counts in pairs of cells. Only the duration's own position command takes column 15 of the
// character display for its right end, column 19. The clock's date and time follow the date's.
TEST_P(Display, TheClockAndTheDurationGoWhereTheServerPlacesThem) {
  const int cells = has_font() ? 2 : 1;
  const struct {
    int command;
    int value;
    const char* shown;
    int column;
    int line;
  } places[] = {
      {4, 0x0F, "Duration", has_font() ? 30 : 19, 0},
      {4, 0x13, "Duration", 3 * cells, 1},
      {7, 0x0F, "Duration", 15 * cells, 0},
      {7, 0x12, "Duration", 2 * cells, 1},
      {8, 0x1A, "Date", 10 * cells, 1},
      {8, has_font() ? 0x00 : 0x02, "Date", has_font() ? 0 : 2, 0},
  };
  for (const auto& [command, value, shown, column, line] : places) {
    phone().shell("lcd_report_message 0, " + std::to_string(command) + ", " +
                  std::to_string(value));
    lab.run(50ms);
    EXPECT_THAT(
        phone().shell("lcd_show_info"),
        HasSubstr(std::string(shown) + " position" + (shown[1] == 'a' ? "     : (" : " : (") +
                  std::to_string(column) + ", " + std::to_string(line) + ")\n"))
        << command << ", " << value;
  }
  start_clock();
  lab.run(1s);
  // The font display's line has no room left of the clock.
  const std::string left = has_font() ? "" : "De";
  EXPECT_THAT(
      phone().lcd(),
      ElementsAre(testing::AnyOf(left + clock_line("01:05"), left + clock_line("01 05")), ""));
}

TEST_P(Display, VolumeBarCoversTheSecondLineUntilASecondAfterItsLastChange) {
  order({order::show("Talking", "Line 2"), order::volume(order::kSpeakerVolume, 9)});
  EXPECT_THAT(phone().lcd(), ElementsAre("Talking", "L>>>>>___H"));
  order(order::volume(order::kHandsetVolume, 7));
  lab.run(500ms);
  EXPECT_THAT(phone().lcd(), ElementsAre("Talking", "L>>>>>>>>H"));
  lab.run(200ms);
  EXPECT_THAT(phone().lcd(), ElementsAre("Talking", "Line 2"));

  // What the server writes meanwhile is what comes back.
  order({order::volume(order::kHandsetVolume, 0),
         display(std::string{kClearLower} + text("On hold"))});
  lab.run(1s);
  EXPECT_THAT(phone().lcd(), ElementsAre("Talking", "On hold"));
}

TEST_P(Display, ClockMakesWayForTheVolumeBarAndForALostLink) {
  start_clock();
  order(order::volume(order::kHandsetVolume, 2));
  EXPECT_THAT(watch(1, 500ms), ElementsAre());
  EXPECT_TRUE(comes_to_show(phone(), "01:05", 1s));

  phone().set_link(lab::Port::lan, false);
  ASSERT_TRUE(comes_to_show(phone(), "WAN DISCONNECT", 2s));
  EXPECT_THAT(watch(1, 1s), ElementsAre());
  phone().set_link(lab::Port::lan, true);
  EXPECT_TRUE(comes_to_show(phone(), "01:05", 2s));
  EXPECT_EQ(phone().lcd()[0], "Desk 201");
}

// Switched while the volume bar shows, the clock stays as it is until the bar ends, and then
// follows the last switch: off, the line comes back as it was; on, the clock takes it.
TEST_P(Display, AClockSwitchedUnderTheVolumeBarFollowsItsLastSwitchWhenTheBarEnds) {
  start_clock();
  lab.run(1s);
  order({order::volume(order::kHandsetVolume, 2), order::switches({order::kClockOff})});
  const std::string bar = phone().lcd()[1];
  EXPECT_EQ(bar, "L>>>_____H");
  lab.run(1s);
  EXPECT_THAT(phone().lcd()[1], testing::AnyOf(clock_line("01:05"), clock_line("01 05")));
  EXPECT_THAT(watch(1, 2s), ElementsAre());

  order({order::show("Desk 201", "Line 2"), order::volume(order::kHandsetVolume, 2),
         order::switches({order::kClockOn})});
  EXPECT_EQ(phone().lcd()[1], bar);
  lab.run(1s);
  EXPECT_THAT(watch(1, 1s), testing::AnyOf(ElementsAre(clock_line("01:05"), clock_line("01 05")),
                                           ElementsAre(clock_line("01 05"), clock_line("01:05"))));
}

// The notice goes as a whole: the screen is cleared, and the server's first line comes back.
TEST_P(Display, ALinkThatComesBackClearsItsNoticeAndShowsTheServersFirstLine) {
  order(order::show("Idle", "Kept"));
  phone().set_link(lab::Port::lan, false);
  ASSERT_TRUE(comes_to_show(phone(), "WAN DISCONNECT", 2s));
  phone().set_link(lab::Port::lan, true);
  lab.run(1s);
  EXPECT_THAT(phone().lcd(), ElementsAre("Idle", ""));
}

TEST_P(Display, TickerScrollsWholeCharactersInFromTheRightAndStartsAgain) {
  order({order::show("Idle", "Kept"), ticker(1, std::string(kHello) + "!"), ticker(3), ticker(11)});
  const std::vector<std::string> steps = watch(0, 10s);

  const std::vector<std::string> news = has_font() ? std::vector<std::string>{"안", "녕", "!"}
                                                   : std::vector<std::string>{"��", "��", "!"};
  const std::string first_step = std::string(15, ' ') + news[0] + (has_font() ? "" : news[1]);
  ASSERT_EQ(steps.size(), 20);
  EXPECT_EQ(steps[0], first_step);
  EXPECT_EQ(steps[12], "   " + news[0] + news[1] + news[2]);
  EXPECT_THAT(std::span(steps).subspan(16),
              ElementsAre(news[1] + news[2], news[2], "", first_step));
  EXPECT_EQ(phone().lcd()[1], "Kept");

  order(ticker(10));
  EXPECT_THAT(watch(0, 2s), ElementsAre());
}

// Started but not switched on, the ticker stands still; switched on, it steps every half second
// until it is switched off.
TEST_P(Display, TheTickerStepsEveryHalfSecondOnceItIsSwitchedOn) {
  order({order::show("Idle", "Kept"), ticker(1, "News of the day"), ticker(11)});
  EXPECT_THAT(watch(0, 3s), ElementsAre());
  order(ticker(3));
  phone().history().screens.clear();
  lab.run(4s);
  const auto& screens = phone().history().screens;
  ASSERT_GE(screens.size(), 7U);
  for (std::size_t i = 1; i < screens.size(); ++i) {
    EXPECT_EQ(screens[i].at - screens[i - 1].at, 500ms) << i;
  }
  // Switched off (7) it stands still again; 4, 5 and 6 switch it on as 3 does.
  for (const std::uint8_t on : {4, 5, 6}) {
    order(ticker(7));
    EXPECT_THAT(watch(0, 2s), ElementsAre()) << "before " << int{on};
    order(ticker(on));
    EXPECT_THAT(watch(0, 2s), testing::SizeIs(4)) << int{on};
  }
  order(ticker(10));
}

// News for the first line leaves the ticker as it was, news for another line switches it on; each
// moves the ticker to its line. A discarded text is blanked at the next step and starts again from
// the right at the one after.
TEST_P(Display, TheTickerRunsOnTheLineOfTheLastNewsAndStartsAgainWhenItsTextIsDiscarded) {
  order({order::show("Idle", "Kept"), ticker(8, "News"), ticker(11)});
  EXPECT_THAT(watch(0, 1500ms), ElementsAre());

  phone().shell("lcd_report_message 7, 1, 1");
  const auto blanks = [](std::size_t count) { return std::string(count, ' '); };
  const std::vector<std::string> steps =
      has_font() ? std::vector{blanks(15) + "N", blanks(14) + "Ne", blanks(13) + "New"}
                 : std::vector{blanks(15) + "Ne", blanks(14) + "New", blanks(13) + "News"};
  EXPECT_THAT(watch(1, 1500ms), ElementsAre("", steps[0], steps[1]));
  EXPECT_EQ(phone().lcd()[0], "Idle");

  order(ticker(9, "News"));
  lab.run(1s);
  EXPECT_EQ(phone().lcd()[1], steps[1]);
  EXPECT_THAT(phone().lcd()[0], HasSubstr("News"));

  phone().history().screens.clear();
  order(ticker(2));
  lab.run(700ms);
  std::vector<std::string> lines;
  for (const auto& screen : phone().history().screens) lines.push_back(screen.value[0]);
  EXPECT_THAT(lines, ElementsAre("", steps[0]));

  phone().shell("lcd_report_message 7, 1, 1");
  order(ticker(8, "News"));
  const std::string second = phone().lcd()[1];
  EXPECT_THAT(watch(1, 1s), ElementsAre(second, second));
  order(ticker(10));
}

TEST_P(Display, RefusesWhatItsQueueCannotHoldAndWorksAgainAfterARestartOfItsTask) {
  // The task, its queue and its timers are replaced, not added to.
  const auto resources = [&] {
    const std::string shown = phone().shell("resourceShow");
    return shown.substr(0, shown.find(", heap"));
  };
  const std::string before = resources();
  // Each start of the clock holds the task up for 40 ms.
  std::string flood;
  for (int i = 0; i < 60; ++i) flood += "lcd_report_message 0, 12\nlcd_report_message 0, 13\n";
  phone().type(flood + "lcd_check_message\n");
  ASSERT_TRUE(comes_to_print(phone(), "lcd count in the message"));
  EXPECT_TRUE(phone().has_printed("[lcd_report_message]Queue error(rc=0, count=80)"));
  lab.run(1s);
  EXPECT_EQ(resources(), before);

  order(order::show("Desk 201"));
  EXPECT_EQ(phone().lcd()[0], "Desk 201");
}

// The task is replaced only when more than half its queue waits.
TEST_P(Display, TheTaskIsReplacedWhenMoreThanFortyMessagesWait) {
  phone().shell(R"(taskSuspend "tMVX_LCD")");
  for (int sent = 0; sent < 40; ++sent) {
    ASSERT_THAT(phone().shell("lcd_report_message 0, 99"), HasSubstr("value = 1 ")) << sent;
  }
  EXPECT_THAT(phone().shell("lcd_check_message"), testing::Not(HasSubstr("Successful return")));
  phone().shell("lcd_report_message 0, 99");
  EXPECT_THAT(phone().shell("lcd_check_message"),
              HasSubstr("Successful return. lcd count in the message = 41\n"));
  order(order::show("Desk 201"));
  EXPECT_EQ(phone().lcd()[0], "Desk 201");
}

// A task that replaces one that fell behind starts with the clock stopped and no volume bar shown:
// switched on, the clock shows again, and a volume bar keeps the line under it.
TEST_P(Display, AReplacedTaskSwitchesTheClockOnAgainAndKeepsTheLineUnderTheVolumeBar) {
  start_clock();
  lab.run(1s);
  ASSERT_THAT(phone().lcd()[1], testing::AnyOf(clock_line("01:05"), clock_line("01 05")));
  phone().shell(R"(taskSuspend "tMVX_LCD")");
  for (int sent = 0; sent <= 40; ++sent) phone().shell("lcd_report_message 0, 99");
  ASSERT_THAT(phone().shell("lcd_check_message"), HasSubstr("Successful return"));

  order({order::show("Talking", "Line 2"), order::volume(order::kHandsetVolume, 3)});
  EXPECT_THAT(phone().lcd(), ElementsAre("Talking", "L>>>>____H"));
  lab.run(1s);
  EXPECT_THAT(phone().lcd(), ElementsAre("Talking", "Line 2"));
  order(order::switches({order::kClockOn}));
  lab.run(1s);
  EXPECT_THAT(phone().lcd()[1], testing::AnyOf(clock_line("01:05"), clock_line("01 05")));
}

// Stopping a timer that is not running is only logged, with the timer's name: the clock's, the
// call duration's and the ticker's, each when stopped before it was started or a second time. The
// announcement of an address change stops both the clock and the ticker.
TEST_P(Display, EachTimerStoppedWhileNotRunningIsLoggedByItsName) {
  phone().shell("appconfig_restore_defaults");  // It switches the trace on.
  phone().shell(R"(dbgcmd "spy LCD 0")");
  const struct {
    std::vector<std::string> reports;
    std::vector<std::string> logged;
  } cases[] = {
      {{"0, 3"}, {"duration Timeout Error"}},
      {{"0, 2", "0, 3"}, {}},
      {{"0, 3"}, {"duration Timeout Error"}},
      {{"0, 13"}, {"time_on Timeout Error"}},
      {{"0, 12", "0, 13"}, {}},
      {{"0, 13"}, {"time_on Timeout Error"}},
      {{"7, 10"}, {"LCDSpotTimer Timeout Error"}},
      {{"7, 11", "7, 10"}, {}},
      {{"6"}, {"time_on Timeout Error", "LCDSpotTimer Timeout Error"}},
  };
  for (const auto& [reports, logged] : cases) {
    phone().history().console.clear();
    for (const std::string& report : reports) phone().shell("lcd_report_message " + report);
    lab.run(1s);
    std::vector<std::string> errors;
    std::istringstream console(phone().console());
    for (std::string line; std::getline(console, line);) {
      // After the time, up to the end of the line.
      constexpr std::string_view kError = "Timeout Error";
      const auto end = line.find(kError);
      if (end == std::string::npos) continue;
      const auto start = line.find(" : ") + 3;
      errors.push_back(line.substr(start, end + kError.size() - start));
    }
    EXPECT_EQ(errors, logged) << reports.back();
  }
}

TEST_P(Display, FreezesOnceItHasAnnouncedAnAddressChange) {
  phone().shell("lcd_report_message 6");
  lab.run(1s);
  order(order::show("Too late"));
  EXPECT_THAT(phone().lcd(), ElementsAre("IP CHANGED.", "NOW REBOOT..."));
}

// The announcement waits 300 ticks, so that what the telephone was saying can be read.
TEST_P(Display, AnAddressChangeIsAnnouncedAfterAPause) {
  order(order::show("Desk 201"));
  const lab::Time told = lab.now();
  phone().shell("lcd_report_message 6");
  ASSERT_TRUE(comes_to_show(phone(), "IP CHANGED.", 2s));
  // 600 ms, and the few that the shell and the display take to settle.
  EXPECT_THAT(lab.now() - told, testing::AllOf(testing::Ge(600ms), testing::Le(604ms)));
}

// While the link is lost the news stands still behind the notice, and it moves on once the link is
// back.
TEST_P(Display, TheTickerWaitsWhileTheLinkIsLost) {
  order({order::show("Idle", "Kept"), ticker(1, "News of the day"), ticker(3), ticker(11)});
  EXPECT_THAT(watch(0, 2s), testing::SizeIs(4));
  phone().set_link(lab::Port::lan, false);
  ASSERT_TRUE(comes_to_show(phone(), "WAN DISCONNECT", 2s));
  lab.run(500ms);
  EXPECT_THAT(watch(0, 3s), ElementsAre());
  phone().set_link(lab::Port::lan, true);
  lab.run(1s);
  EXPECT_THAT(watch(0, 2s), testing::SizeIs(4));
}

// Each stage of an upgrade has its title, the font display's longer than the character display's,
// of which its first 16 characters show; an unknown stage has one of its own. A percentage of 0
// leaves the second line blank.
TEST_P(Display, EachUpgradeStageShowsItsTitleAndAnyPercentage) {
  const struct {
    int stage;
    const char* font;
    const char* character;
  } stages[] = {
      {1, "[UPGRADE]UPGRADE", "[UPGRADE]UPGRADE START"},
      {2, "[UPGRADE]IMAGE D", "[UPGRADE]DOWNLOADING"},
      {3, "[UPGRADE]OLD IMA", "[UPGRADE]ERASING"},
      {4, "[UPGRADE]NEW IMA", "[UPGRADE]WRITING"},
      {7, "[UPGRADE]UPGRADE", "[UPGRADE]UPGRADE FINISH"},
      {0, "[UPGRADE]KNOWN S", "[UPGRADE]KNOWN STATE"},
      {5, "[UPGRADE]KNOWN S", "[UPGRADE]KNOWN STATE"},
      {8, "[UPGRADE]KNOWN S", "[UPGRADE]KNOWN STATE"},
  };
  for (const auto& [stage, font, character] : stages) {
    for (const int percent : {0, 7, 100}) {
      phone().shell("lcd_report_message 8, " + std::to_string(stage) + ", " +
                    std::to_string(percent));
      lab.run(100ms);
      const std::string progress = percent == 0 ? ""
                                   : has_font() ? "PROGRESS PERCENT"
                                                : "PROGRESS : " + std::to_string(percent) + "%";
      EXPECT_THAT(phone().lcd(), ElementsAre(has_font() ? font : character, progress))
          << stage << ", " << percent;
    }
  }
}

// The volume bar has a mark for each step of the handset's 8, and one for each two of the speaker's
// 16; a step beyond them shows no bar.
TEST_P(Display, TheVolumeBarHasAMarkForEachStep) {
  order(order::show("Talking", "Line 2"));
  for (int step = 0; step < 16; ++step) {
    for (const int kind : {1, 2}) {
      phone().shell("lcd_report_message 0, 14, " + std::to_string(kind * 16 + step));
      lab.run(50ms);
      const int marks = (kind == 2 ? step / 2 : step) + 1;
      const std::string bar =
          marks > 8 ? "" : "L" + std::string(marks, '>') + std::string(8 - marks, '_') + "H";
      EXPECT_THAT(phone().lcd(), ElementsAre("Talking", bar)) << kind << ", " << step;
    }
  }
  lab.run(1s);
  EXPECT_THAT(phone().lcd(), ElementsAre("Talking", "Line 2"));
}

TEST_P(Display, TheShellOrdersAnUpgradeProgressWithTheStageAndPercentageInTheCommandWord) {
  // The font LCD has its own texts, of which the first 16 characters show.
  const bool font = GetParam().lcd == "KOR";
  const std::string writing = font ? "[UPGRADE]NEW IMA" : "[UPGRADE]WRITING";
  const std::string progress = font ? "PROGRESS PERCENT" : "PROGRESS : 50%";
  // The first byte of the word is the stage, the second the percentage; or the value gives that.
  for (const char* command : {"lcd_report_message 8, 0x3204", "lcd_report_message 8, 4, 50"}) {
    phone().shell("lcd_report_message 8, 1");
    EXPECT_THAT(phone().shell(command), testing::HasSubstr("value = 1 ")) << command;
    lab.run(100ms);
    EXPECT_THAT(phone().lcd(), ElementsAre(writing, progress)) << command;
  }
}

// A conflict over the address or over the MAC address takes the whole screen, with the other
// station on the second line, and the clock stops so as not to write over it.
TEST_P(Display, AConflictNamesItsKindAndTheOtherStationAndStopsTheClock) {
  const struct {
    int command;
    const char* title;
  } conflicts[] = {{18, "IP CONFLICT"}, {19, "MAC CONFLICT"}};
  for (const auto& [command, title] : conflicts) {
    start_clock();
    lab.run(1s);
    ASSERT_THAT(phone().lcd()[1], HasSubstr("Mon 15 Jan")) << title;
    phone().shell("lcd_report_message 0, " + std::to_string(command) + R"(, 0, "1234:5678:9abc")");
    lab.run(100ms);
    EXPECT_THAT(phone().lcd(), ElementsAre(title, "1234:5678:9abc"));
    EXPECT_THAT(watch(0, 2s), ElementsAre()) << title;
  }
}

INSTANTIATE_TEST_SUITE_P(Both, Display, kBothDisplays, testing::PrintToStringParamName());

// Before the server has sent any screen, the copies of the lines are blank: a text goes into a
// line of blanks.
using FirstScreen = SystemTest;

TEST_F(FirstScreen, TheCopiesOfTheLinesAreBlankBeforeTheServerHasClearedThem) {
  lab::Telephone& phone = start();
  ASSERT_TRUE(comes_to_print(phone, "[BOOTMSG] LCD Task Configured.", 60s));
  phone.shell(R"(lcd_report_message 2, 0, 0, "X")");
  lab.run(100ms);
  const std::string blank(40, ' ');
  EXPECT_THAT(
      phone.shell("lcd_buffer_display"),
      HasSubstr("lcd_mcb.line1    = X" + blank.substr(1) + "\nlcd_mcb.line2    = " + blank + "\n"));
}

/// The character of a KS X 1001 code, in UTF-8; for a code that the standard leaves empty, the
/// replacement character, as the font shows nothing readable there.
std::string ks_x_1001(std::uint16_t code) {
  static iconv_t const converter = iconv_open("UTF-8", "EUC-KR");
  std::array<char, 2> in_bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  std::array<char, 8> out_bytes{};
  char* in = in_bytes.data();
  char* out = out_bytes.data();
  std::size_t in_left = in_bytes.size();
  std::size_t out_left = out_bytes.size();
  if (iconv(converter, &in, &in_left, &out, &out_left) != 0) return "\uFFFD";
  return {out_bytes.data(), out};
}

std::string bytes_of(std::initializer_list<std::uint16_t> codes) {
  std::string bytes;
  for (const std::uint16_t code : codes)
    bytes += {static_cast<char>(code >> 8), static_cast<char>(code)};
  return bytes;
}

class FontDisplay : public Registered {
 protected:
  FontDisplay() : Registered({.dialect = lab::Dialect::hxr, .runs_calls = false}) {
    phone_setup = Variant{"7750K", "KOR"}.setup();
  }
};

// Each range of codes that the font has, from its first code to its last, shows its own
// characters; the row of full-width Latin letters shows them narrow. A code next to a range shows
// no character of it.
TEST_F(FontDisplay, ShowsEachRangeOfKsX1001FromItsFirstCodeToItsLast) {
  const std::pair<std::uint16_t, std::uint16_t> ranges[] = {
      {0xA1A2, 0xA1FE}, {0xA2A1, 0xA2A3}, {0xA2A4, 0xA2F3}, {0xA4A1, 0xA4FE},
      {0xA5A1, 0xA5FE}, {0xA7A1, 0xA7E5}, {0xA7E6, 0xA7EF}, {0xAAA1, 0xAAF6},
      {0xABA1, 0xABFE}, {0xACA1, 0xACFE}, {0xB0A1, 0xC8FE}, {0xB0FE, 0xB1A1}};
  for (const auto& [first, last] : ranges) {
    order(order::show(bytes_of({first, last})));
    EXPECT_EQ(phone().lcd()[0], ks_x_1001(first) + ks_x_1001(last)) << std::hex << first;
  }
  order(order::show(bytes_of({0xA3A1, 0xA3C1, 0xA3FE})));
  EXPECT_EQ(phone().lcd()[0], "!A~");
  // The range of the row 0xA7 begins before the row's first code, where the font has no character.
  order(order::show(bytes_of({0xA786, 0xA785})));
  EXPECT_EQ(phone().lcd()[0], "\uFFFD?");

  order(order::show(bytes_of({0xA1A1, 0xA2F4, 0xA3A0, 0xA4A0, 0xA5A0, 0xA7F0, 0xAAF7, 0xABA0,
                              0xACFF, 0xB0A0, 0xC8FF, 0xC9A1, 0xAFFE})));
  EXPECT_EQ(phone().lcd()[0], std::string(13, '?'));
}

// The start leaves the controller in its mode with the cursor off and nothing scrolled. The
// server's cursor commands, either code of each, set the menu cursor, and the shell's routine the
// text cursor.
TEST_F(FontDisplay, StartsWithItsRegistersSetAndTakesEachCursorOrder) {
  // Read while the task is held, so that nothing selects another register in between.
  const auto registers = [&](std::initializer_list<int> numbers) {
    lab.run(100ms);
    phone().shell(R"(taskSuspend "tMVX_LCD")");
    std::vector<int> values;
    for (const int number : numbers) values.push_back(font_register(phone(), number));
    phone().shell(R"(taskResume "tMVX_LCD")");
    return values;
  };
  EXPECT_THAT(registers({0, 2, 3, 4, 5, 6, 7}), ElementsAre(4, 0, 2, 0x21, 0, 0, 0));

  const struct {
    char code;
    int cursor;
  } orders[] = {{4, 4}, {5, 0}, {23, 4}, {21, 0}};
  for (const auto& [code, cursor] : orders) {
    order(display({code}));
    EXPECT_THAT(registers({2}), ElementsAre(cursor)) << int{code};
  }
  for (const int on : {1, 0}) {
    phone().shell("KPLCD_Cursor_Set " + std::to_string(on));
    EXPECT_THAT(registers({2}), ElementsAre(on * 5)) << on;
  }
}

}  // namespace
}  // namespace tests
