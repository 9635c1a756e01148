// The table of keys.
#include "lab/panel/faceplate.h"

#include <curses.h>

namespace lab {
namespace {

// Lays the function keys out in rows of 7. They have to be given numbers from 1, as the sums below
// take 1 away first.
constexpr Cap function_key(std::string_view name, int number) {
  constexpr int kPerRow = 7;
  // F08 starts the second row at row 16, column 3, and F21 ends the third at row 17, column 33. A
  // step of 5 columns holds the lamp, three characters and a gap.
  return {name, 15 + (number - 1) / kPerRow, 3 + 5 * ((number - 1) % kPerRow), KEY_F(number), true};
}

// clang-format off
constexpr Cap kCaps[] = {
    {"L1", 6, 7, '['}, {"CENTER", 6, 12, '='}, {"R1", 6, 21, ']'}, {"SCROLL", 6, 26, '/'},

    {"1", 8, 2, '1'},  {"2", 8, 6, '2'},  {"3", 8, 10, '3'},
    {"4", 9, 2, '4'},  {"5", 9, 6, '5'},  {"6", 9, 10, '6'},
    {"7", 10, 2, '7'}, {"8", 10, 6, '8'}, {"9", 10, 10, '9'},
    {"*", 11, 2, '*'}, {"0", 11, 6, '0'}, {"#", 11, 10, '#'},

    {"MENU", 8, 16, 'm'},      {"UP", 8, 24, KEY_UP},      {"CANCEL", 8, 30, KEY_BACKSPACE},
    {"LEFT", 9, 16, KEY_LEFT}, {"OK", 9, 24, '\n'},        {"RIGHT", 9, 30, KEY_RIGHT},
    {"CALL", 10, 16, 'c'},     {"DOWN", 10, 23, KEY_DOWN}, {"END", 10, 30, 'e'},
    {"VOL-", 11, 16, '-'},     {"VOL+", 11, 23, '+'},      {"REDIAL", 11, 30, 'r'},

    {"CONFERENCE", 13, 1, 'f'}, {"TRANSFER", 13, 14, 't', true},
    {"HOLD", 13, 24, 'h', true}, {"SPEAKER", 13, 30, 's', true},

    function_key("F01", 1),  function_key("F02", 2),  function_key("F03", 3),
    function_key("F04", 4),  function_key("F05", 5),  function_key("F06", 6),
    function_key("F07", 7),  function_key("F08", 8),  function_key("F09", 9),
    function_key("F10", 10), function_key("F11", 11), function_key("F12", 12),
    function_key("F13", 13), function_key("F14", 14), function_key("F15", 15),
    function_key("F16", 16), function_key("F17", 17), function_key("F18", 18),
    function_key("F19", 19), function_key("F20", 20), function_key("F21", 21),
};
// clang-format on

}  // namespace

// The table is static, so pointers to its caps stay valid for the whole run and can be compared to
// tell one key from another.
std::span<const Cap> faceplate() {
  return kCaps;
}

}  // namespace lab
