// The key at each position of the keypad's matrix, in the map of each model.
#include "pform/application/ui/key_map.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace orv {
namespace {

// The test expects this same value for a position without a key and for a row or column outside
// the matrix, so a caller cannot tell the two apart.
constexpr int N = UIU_KEY_NONE;
constexpr int F = UIU_KEY_F01 - 1;  // F + n is the key Fn.
constexpr int X = UIU_KEY_EXT_01 - 1;

/// By row, then column.
using Matrix = std::array<std::array<int, 8>, 7>;

// clang-format off
constexpr Matrix k7750k{{
    {1,  4,  7,  14, F + 15, F + 8,  F + 1, N},
    {2,  5,  8,  0,  F + 16, F + 9,  F + 2, N},
    {3,  6,  9,  15, F + 17, F + 10, F + 3, 20},
    {17, 18, 48, 49, F + 18, F + 11, F + 4, 21},
    {16, 19, 25, 50, F + 19, F + 12, F + 5, 22},
    {24, 31, 28, 30, F + 20, F + 13, F + 6, N},
    {29, 26, 32, 27, F + 21, F + 14, F + 7, 23},
}};
// clang-format on

Matrix k7740k() {
  Matrix map = k7750k;
  for (int row = 0; row < 7; ++row) {
    map[row][6] = N;
    // Row 0 gets F1 here and F8 in column 4; row 6 gets F7 and F14.
    map[row][5] = F + 1 + row;
    map[row][4] = F + 8 + row;
  }
  return map;
}

Matrix k7730m() {
  Matrix map = k7750k;
  // The zeros in columns 4 to 6 only hold the place: the loop below overwrites them. 0 is also a
  // real key, at row 1, column 3.
  map[4] = {16, 19, N, 50, 0, 0, 0, 0};
  map[5] = {N, N, N, N, 0, 0, 0, N};
  map[6] = {N, N, N, N, 0, 0, 0, 23};
  for (int row = 0; row < 7; ++row) {
    map[row][4] = F + 1 + row;
    map[row][5] = map[row][6] = N;
  }
  // Row 4 was replaced whole above, with 0 in this column, so its key is set again.
  map[4][7] = 22;
  return map;
}

Matrix k7720p() {
  Matrix map = k7750k;
  for (int row = 0; row < 7; ++row) {
    // The extension keys run upwards: row 0 has X + 6 and row 5 has X + 1, with X + 12 to X + 7
    // beside them. Row 6 has neither.
    map[row][4] = row < 6 ? X + 6 - row : N;
    map[row][5] = row < 6 ? X + 12 - row : N;
    map[row][6] = N;
  }
  map[6][7] = N;
  return map;
}

TEST(KeyMap, EachModelHasItsKeyAtEachPositionAndNoneOutsideTheMatrix) {
  const struct {
    int selector;
    Matrix map;
  } models[] = {{1, k7730m()}, {2, k7740k()}, {3, k7750k}, {4, k7720p()}};
  for (const auto& [selector, map] : models) {
    set_key_mapping(selector);
    for (std::uint16_t row = 0; row < 7; ++row) {
      for (std::uint16_t column = 0; column < 8; ++column) {
        EXPECT_EQ(GetKeyPadByRowColumn(row, column), map[row][column])
            << "map " << selector << ", row " << row << ", column " << column;
      }
      EXPECT_EQ(GetKeyPadByRowColumn(row, 8), N) << selector;
      EXPECT_EQ(GetKeyPadByRowColumn(row, 0xFFFF), N) << selector;
    }
    for (std::uint16_t column = 0; column < 9; ++column) {
      EXPECT_EQ(GetKeyPadByRowColumn(7, column), N) << selector;
    }
  }
  // A selector beyond the four changes nothing.
  set_key_mapping(3);
  // 0 and 5 lie just outside the valid selectors 1 to 4. Map 4 has no key at this position, so a
  // slip to it would show.
  for (const int selector : {0, 5}) {
    set_key_mapping(selector);
    EXPECT_EQ(GetKeyPadByRowColumn(6, 7), UIU_KEY_SCROLL) << selector;
  }
}

}  // namespace
}  // namespace orv
