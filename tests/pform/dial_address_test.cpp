// Dial addresses, and their conversion from and to text.
#include "pform/application/taskmonitor/dial_address.h"

#include <gmock/gmock.h>

#include <string>

namespace orv {
namespace {

using testing::ElementsAre;

// Converts text to dial codes and back, and checks how addresses are copied, appended, cut and
// compared. An address is an array of codes with a count, and most cases build one from text and
// read it back as text. Conversion from text can fill 30 places, while copying and appending stop
// at 29, so a full address can be made but not copied.
TEST(DialAddress, ConvertsBothWaysAndDropsWhatHasNoPlace) {
  const tsg_dial_addr address = tsg_ascii_to_dial_addr("1-2*#,%!Dex");
  EXPECT_THAT(std::vector(address.codes().begin(), address.codes().end()),
              ElementsAre(1, 2, 14, 15, 128, 127, 129, 13, 14));
  // The way back is not exact: 'D' returns as 'd' and 'e' as '*', while codes 127 and 129 are left
  // out of the text, though each has a character of its own.
  EXPECT_EQ(tsg_dial_addr_to_ascii(address).view(), "12*#,d*");
}

TEST(DialAddress, NeverPassesItsCapacity) {
  const tsg_dial_addr full = tsg_ascii_to_dial_addr(std::string(35, '7'));
  EXPECT_EQ(full.count, 30);
  tsg_dial_addr address = tsg_ascii_to_dial_addr("12");
  // Codes 3 to 29 of the full address are 27, which with the two already there make 29.
  EXPECT_EQ(tsg_dial_addr_append(address, tsg_dial_addr_extract(full, 3, 99)), 27U);
  EXPECT_EQ(tsg_dial_addr_append(address, tsg_ascii_to_dial_addr("1")), 0U);
  EXPECT_EQ(tsg_dial_addr_extract(address, 40, 3).count, 0);
  // The third codes are the first to differ: 7 less 9 is -2.
  EXPECT_EQ(tsg_dial_addr_compare(address, tsg_ascii_to_dial_addr("129")), -2);
  // A copy that does not fit empties the target instead of keeping its old codes.
  tsg_copy_dial_addr(address, full);
  EXPECT_EQ(address.count, 0);
}

// Every character that has a code, in either case, and some that have none.
TEST(DialAddress, GivesEachCharacterItsCode) {
  const struct {
    char c;
    // 255 means that the character has no code.
    int code;
  } cases[] = {
      {'0', 0},   {'5', 5},   {'9', 9},   {'a', 10},  {'A', 10},   {'b', 11},  {'B', 11},
      {'c', 12},  {'C', 12},  {'d', 13},  {'D', 13},  {'*', 14},   {'e', 14},  {'E', 14},
      {'#', 15},  {'f', 15},  {'F', 15},  {'%', 127}, {',', 128},  {'!', 129}, {'g', 255},
      {'G', 255}, {'/', 255}, {':', 255}, {' ', 255}, {'\0', 255}, {'-', 255}, {'&', 255},
  };
  for (const auto& [c, code] : cases) EXPECT_EQ(tsg_ascii_to_dial_digit(c), code) << c;
}

// Codes 0 to 15 and the three specials have characters; the codes around them have none.
TEST(DialAddress, GivesEachCodeItsCharacter) {
  const struct {
    int code;
    char c;
  } cases[] = {
      {0, '0'},   {9, '9'},   {10, 'a'},  {13, 'd'},   {14, '*'},   {15, '#'},   {127, '%'},
      {128, ','}, {129, '!'}, {16, '\0'}, {126, '\0'}, {130, '\0'}, {255, '\0'},
  };
  for (const auto& [code, c] : cases) {
    EXPECT_EQ(tsg_dial_digit_to_ascii(static_cast<std::uint8_t>(code)), c) << code;
  }
  tsg_dial_addr address;
  for (const int code : {0, 15, 16, 127, 128, 129, 255, 9}) {
    // Written straight into the array, since text cannot produce codes such as 16.
    address.digits[address.count++] = static_cast<std::uint8_t>(code);
  }
  EXPECT_EQ(tsg_dial_addr_to_ascii(address).view(), "0#,9");
}

// An address keeps one place free: 29 codes copy and append, 30 do not.
TEST(DialAddress, CopiesAndAppendsUpTo29Codes) {
  const tsg_dial_addr codes_29 = tsg_ascii_to_dial_addr(std::string(29, '3'));
  tsg_dial_addr copy = tsg_ascii_to_dial_addr("1");
  tsg_copy_dial_addr(copy, codes_29);
  EXPECT_EQ(copy.count, 29);
  EXPECT_EQ(tsg_dial_addr_to_ascii(copy).view(), std::string(29, '3'));

  tsg_dial_addr address = tsg_ascii_to_dial_addr(std::string(27, '4'));
  EXPECT_EQ(tsg_dial_addr_append(address, tsg_ascii_to_dial_addr("56")), 2U);
  EXPECT_EQ(tsg_dial_addr_to_ascii(address).view(), std::string(27, '4') + "56");
  // Appending nothing returns 0, just as a refused append does, so the result alone does not tell
  // them apart.
  EXPECT_EQ(tsg_dial_addr_append(address, tsg_ascii_to_dial_addr("")), 0U);
  EXPECT_EQ(address.count, 29);
}

TEST(DialAddress, ExtractsFromAPositionAtMostTheCodesAsked) {
  const tsg_dial_addr address = tsg_ascii_to_dial_addr("123456");
  const struct {
    // A start at or past the end gives an empty address, and a maximum beyond the end is cut to
    // what is left.
    std::size_t start, maximum;
    const char* codes;
  } cases[] = {
      {5, 3, "6"}, {0, 3, "123"}, {2, 4, "3456"}, {2, 9, "3456"},
      {6, 1, ""},  {7, 1, ""},    {1, 0, ""},
  };
  for (const auto& [start, maximum, codes] : cases) {
    EXPECT_EQ(tsg_dial_addr_to_ascii(tsg_dial_addr_extract(address, start, maximum)).view(), codes)
        << start << ", " << maximum;
  }
}

// Over the length of the shorter: 0 when they agree, else a's code less b's at the first pair that
// differs.
TEST(DialAddress, MatchesOverTheShorterAndTellsTheFirstDifference) {
  const struct {
    const char* a;
    const char* b;
    int result;
    // The length of the shorter address, even when the codes differ earlier: "1294" against "1234"
    // gives 9 - 3 = 6 at the third code, yet 4 here.
    std::size_t length;
  } cases[] = {
      {"1234", "12", 0, 2},    {"12", "1234", 0, 2}, {"1234", "1234", 0, 4}, {"1294", "1234", 6, 4},
      {"1234", "1294", -6, 4}, {"#", "0", 15, 1},    {"", "5", 0, 0},        {"135", "155", -2, 3},
  };
  for (const auto& [a, b, result, length] : cases) {
    // No case expects 99, so a match that left the length unset would fail, even for an empty
    // address.
    std::size_t compared = 99;
    EXPECT_EQ(tsg_dial_addr_match(tsg_ascii_to_dial_addr(a), tsg_ascii_to_dial_addr(b), compared),
              result)
        << a << " " << b;
    EXPECT_EQ(compared, length) << a << " " << b;
    EXPECT_EQ(tsg_dial_addr_compare(tsg_ascii_to_dial_addr(a), tsg_ascii_to_dial_addr(b)), result)
        << a << " " << b;
  }
}

}  // namespace
}  // namespace orv
