// The shell routines with which a developer tries a display on the bench, seen on the display.
#include "tests/support/menu_user.h"

namespace tests {
namespace {

namespace order = lab::order;
using testing::ElementsAre;
using testing::HasSubstr;

/// On a quiet idle screen, which nothing redraws while the routines work.
class Bench : public Registered {
 protected:
  explicit Bench(const std::string& lcd) : Registered({.runs_calls = false}) {
    phone_setup = Variant{"7750K", lcd}.setup();
  }

  /// Types each line at the shell, and gives the display time to settle.
  std::string type(std::initializer_list<std::string> lines) {
    std::string printed;
    for (const std::string& line : lines) printed += phone().shell(line);
    lab.run(100ms);
    return printed;
  }
};

class FontBench : public Bench {
 protected:
  FontBench() : Bench("KOR") {}
};

class CharacterBench : public Bench {
 protected:
  CharacterBench() : Bench("ENG") {}
};

// Either of the first two numbers turns scrolling on by a bit of its low four; the third is where
// the lines start, in cells, of which a narrow character of the font takes two.
TEST_F(FontBench, ScrollControlScrollsBothLinesWhenALowBitOfEitherNumberIsSet) {
  order(order::show("ABCDEFGH", "12345678"));
  const struct {
    const char* line;
    std::vector<std::string> shown;
  } cases[] = {
      {"KPLCD_Scroll_Control 1, 0, 4", {"CDEFGH", "345678"}},
      {"KPLCD_Scroll_Control 0, 8, 2", {"BCDEFGH", "2345678"}},
      {"KPLCD_Scroll_Control 0x10, 0x20, 4", {"ABCDEFGH", "12345678"}},
      {"KPLCD_Scroll_Control 0xF0, 4, 6", {"DEFGH", "45678"}},
      {"KPLCD_Scroll_Control 0, 0, 6", {"ABCDEFGH", "12345678"}},
  };
  for (const auto& [line, shown] : cases) {
    type({line});
    EXPECT_EQ(phone().lcd(), shown) << line;
    // Scrolling is switched on with a 1.
    EXPECT_EQ(font_register(phone(), 6), shown[0] == "ABCDEFGH" ? 0 : 1) << line;
  }
  type({"KPLCD_Scroll_off"});
  EXPECT_THAT(phone().lcd(), ElementsAre("ABCDEFGH", "12345678"));
}

// Scrolling off turns scrolling off and puts the position back to 0: turned on again by its
// register alone, the display shows the lines from their start.
TEST_F(FontBench, ScrollOffPutsThePositionBackToTheStart) {
  order(order::show("ABCDEFGH", "12345678"));
  type({"KPLCD_Scroll_Control 1, 0, 4"});
  EXPECT_THAT(phone().lcd(), ElementsAre("CDEFGH", "345678"));
  // And scrolling is off: a position written alone moves nothing.
  type({"KPLCD_Scroll_off", "KPLCD_InstRegWrite 7", "KPLCD_Send_Data 4"});
  EXPECT_THAT(phone().lcd(), ElementsAre("ABCDEFGH", "12345678"));
  type({"KPLCD_Scroll_off", "KPLCD_InstRegWrite 6", "KPLCD_Send_Data 1"});
  EXPECT_THAT(phone().lcd(), ElementsAre("ABCDEFGH", "12345678"));
  type({"KPLCD_Scroll_off"});
}

// Two rows of the font's character 0x09C5, the first of twenty; then it reads them back.
TEST_F(FontBench, DataVerifyFillsTheFirstLineWithTwentyFontCharactersAndGoesOnToTheSecond) {
  order(order::show("ABCDEFGH", "12345678"));
  type({"KPLCD_Data_Verify 23"});
  // Sixteen of the twenty fit on the first line.
  std::string first;
  for (int i = 0; i < 16; ++i) first += "요";
  EXPECT_THAT(phone().lcd(), ElementsAre(first, "요요요"));
  // Each character is two cells, each read back: what comes next goes after the characters.
  type({"KPLCD_Data_Verify 5", R"(KPLCD_Display "OK")"});
  EXPECT_THAT(phone().lcd(), ElementsAre("요요요요요OK", ""));
}

// Four hexadecimal digits make one code of KS X 1001, shown where the display stands.
TEST_F(FontBench, HanDisplayShowsTheCodeOfFourHexadecimalDigits) {
  order(order::show("", ""));
  const struct {
    const char* line;
    const char* printed;
    const char* shown;
  } cases[] = {
      {R"(han_display "b0a1")", "hexa length = 4\nchar 1 = b0, char 2 = a1\n", "가"},
      {R"(han_display "c8fe")", "hexa length = 4\nchar 1 = c8, char 2 = fe\n", "힝"},
      {R"(han_display "b0a")", "hexa length = 3\n", ""},
      {R"(han_display "b0a1c8")", "hexa length = 6\n", ""},
      {R"(han_display "")", "hexa length = 0\n", ""},
  };
  for (const auto& [line, printed, shown] : cases) {
    const std::string said = type({"KPLCD_Clear 0", "KPLCD_XY_Set 0, 0", line});
    EXPECT_THAT(said, HasSubstr(printed)) << line;
    EXPECT_EQ(said.find("char 1") == std::string::npos, std::string(shown).empty()) << line;
    EXPECT_EQ(phone().lcd()[0], shown) << line;
  }
}

// At its start the font display is waited for after each of its ten writes, and the console is
// told of each look at it: busy only after the clear, which keeps it busy a moment.
TEST_F(FontBench, ItsStartTellsTheConsoleOfEachLookWhileItWaits) {
  std::string looks;
  const std::string& console = phone().console();
  for (auto at = console.find("Now "); at != std::string::npos; at = console.find("Now ", at + 1)) {
    looks += console.compare(at, 9, "Now Free\n") == 0 ? 'F' : 'B';
  }
  EXPECT_THAT(looks, testing::MatchesRegex("FFFB+FFFFFFF"));
}

// The characters in the first bytes of a text: a byte with its top bit set begins a character of
// two bytes.
TEST_F(FontBench, StrLengthCountsTheCharactersInTheFirstBytes) {
  const struct {
    const char* line;
    int characters;
  } cases[] = {{R"(lcd_get_str_length "ABCD", 2)", 2},
               {R"(lcd_get_str_length "ABC", 10)", 3},
               {R"(lcd_get_str_length "ABC", 0)", 0},
               {R"(lcd_get_str_length "", 4)", 0},
               {R"(lcd_get_str_length "A\xB0\xA1B", 4)", 3},
               {R"(lcd_get_str_length "A\xB0\xA1B", 2)", 2},
               {R"(lcd_get_str_length "\xB0\xA1\xB3\xAA", 3)", 2}};
  for (const auto& [line, characters] : cases) {
    EXPECT_THAT(phone().shell(line), HasSubstr("value = " + std::to_string(characters) + " "))
        << line;
  }
}

TEST_F(FontBench, CharToHexReadsTheDigitsOfBase16AndAnythingElseAsNought) {
  const struct {
    char c;
    int value;
  } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'g', 0}, {'A', 0}, {' ', 0}};
  for (const auto& [c, value] : cases) {
    EXPECT_THAT(phone().shell("char_to_hex " + std::to_string(c)),
                HasSubstr("value = " + std::to_string(value) + " "))
        << c;
  }
}

// With the shift on, the display moves on a cell with each character written, as a ticker would.
TEST_F(CharacterBench, ShiftControlMovesTheDisplayWithEachCharacterWhileItIsOn) {
  order(order::show("ABCDEFGH", "12345678"));
  type({"KPLCD_Shift_Control 1", "KPLCD_XY_Set 30, 1", R"(KPLCD_Display "XY")"});
  EXPECT_THAT(phone().lcd(), ElementsAre("CDEFGH", "345678"));
  type({"KPLCD_Shift_Control 0", "KPLCD_XY_Set 30, 1", R"(KPLCD_Display "XY")"});
  EXPECT_THAT(phone().lcd(), ElementsAre("CDEFGH", "345678"));
}

// Both reach a physical address through its uncached alias: here the display's data port.
TEST_F(CharacterBench, RegisterWriteAndReadReachTheDataPortOfTheDisplay) {
  order(order::show("ABCDEFGH", "12345678"));
  type({"KPLCD_XY_Set 2, 1", "register_write 0x08612318, 0x5A"});
  EXPECT_THAT(phone().lcd(), ElementsAre("ABCDEFGH", "12Z45678"));
  type({"KPLCD_XY_Set 4, 0"});
  EXPECT_THAT(phone().shell("register_read 0x08612318"), HasSubstr("value = 69 = 0x45"));
}

}  // namespace
}  // namespace tests
