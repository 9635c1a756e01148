// Drawing telephones, the key help and the console.
#include "lab/panel/drawing.h"

#include <curses.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"

namespace lab {
namespace {

// Pairs 1 to 3 are the lamp colours, under the numbers that the telephone gives them.
enum Colour : short { kFirstLamp = 1, kSecondLamp, kBothLamps, kGlass, kKey, kAccent };

constexpr int kGlassRow = 2;
constexpr int kGlassWidth = 24;
// Centres the glass: (40 - 24) / 2 is 8. Its box starts one column further left.
constexpr int kGlassColumn = (kFaceWidth - kGlassWidth) / 2;
// A lamp without a key. It is drawn by `draw_face` itself and is not in the table of caps, so its
// shortcut of 0 is never looked up.
constexpr Cap kRingLamp = {"RING", 1, 33, 0, true};

// Help is drawn from column 1, so 78 leaves a blank column on either side of an 80-column screen.
constexpr std::size_t kHelpWidth = 78;

struct HelpItem {
  /// Between the bars stands a key of the keyboard.
  std::string_view text;
  /// The item is shown when some telephone has this key; always when it is empty.
  std::string_view key;
};
// Not a key but a mark that `key_help` puts among the key names when there is more than one
// telephone. It must differ from the name of every key.
constexpr std::string_view kSeveral = "several telephones";
// Items appear in this order. The keys named here must be spelt as in the faceplate's table, or
// their items would never be shown.
constexpr HelpItem kHelp[] = {
    {"|Space| handset", ""},
    {"|0-9 * #| dial", ""},
    {"|Tab| other telephone", kSeveral},
    {"|`| console", ""},
    {"|p| power", ""},
    {"|q| quit", ""},
    {"|s|peaker", "SPEAKER"},
    {"|h|old", "HOLD"},
    {"|t|ransfer", "TRANSFER"},
    {"con|f|erence", "CONFERENCE"},
    {"|r|edial", "REDIAL"},
    {"|+ -| volume", "VOL+"},
    {"|l| long press next", ""},
    {"|m|enu", "MENU"},
    {"|c|all", "CALL"},
    {"|e|nd", "END"},
    {"|Enter| OK", "OK"},
    {"|Backspace| CANCEL", "CANCEL"},
    {"|arrows|", "UP"},
    {"|[ = ]| L1 CENTER R1", "L1"},
    {"|/| SCROLL", "SCROLL"},
};
/// Keys that reach the lab's call server, which does nothing with them.
constexpr std::string_view kIgnoredByServer[] = {"TRANSFER", "CONFERENCE", "REDIAL"};
constexpr int kFunctionKeysWithoutShift = 12;

// Writes at the cursor and leaves it behind the text, which callers use to continue a line. The
// length is passed because a view need not end in a zero byte.
void put(std::string_view text, attr_t style = A_NORMAL) {
  attrset(style);
  addnstr(text.data(), static_cast<int>(text.size()));
}

// A place outside the screen fails to move, and the text is dropped. Without the test it would
// land wherever the cursor was, so a small terminal simply cuts the picture off.
void put_at(int row, int column, std::string_view text, attr_t style = A_NORMAL) {
  if (move(row, column) == OK) put(text, style);
}

void draw_box(int top, int left, int height, int width, attr_t style) {
  std::string edge;
  // Starts at 2 to leave room for the corners. The strokes are counted here because each takes
  // several bytes, so the size of the string says nothing about its width.
  for (int column = 2; column < width; ++column) edge += "─";
  put_at(top, left, "╭" + edge + "╮", style);
  for (int row = top + 1; row < top + height - 1; ++row) {
    put_at(row, left, "│", style);
    put_at(row, left + width - 1, "│", style);
  }
  put_at(top + height - 1, left, "╰" + edge + "╯", style);
}

// The telephone's number for the colour, 1 to 3, serves directly as the colour pair, and 0 is a
// dark lamp. The cursor is left right behind the lamp, where the caller writes the name.
void draw_lamp(const Seat& seat, const Cap& cap, int left) {
  const int colour = seat.phone().lamp(cap.name);
  put_at(cap.row, left + cap.column, colour != 0 ? "●" : "○",
         colour != 0 ? COLOR_PAIR(colour) | A_BOLD : A_DIM);
}

void draw_cap(const Seat& seat, const Cap& cap, int left) {
  // Compares addresses, not names: the seat must point at the same cap objects that are drawn.
  const bool active = &cap == seat.pressed() || (&cap == &kHandset && seat.is_lifted());
  const attr_t style = COLOR_PAIR(kKey) | (active ? A_REVERSE | A_BOLD : A_NORMAL);
  if (cap.has_lamp) {
    draw_lamp(seat, cap, left);
    put(cap.name, style);
  } else {
    // The blanks on both sides are part of the key, as `Cap::width` counts them, so what is
    // coloured is also what can be clicked.
    put_at(cap.row, left + cap.column, " " + std::string(cap.name) + " ", style);
  }
}

void draw_glass(const Screen& lines, int left) {
  // A box of 4 rows has 2 inside: it spans rows 2 to 5 and the text stands on 3 and 4.
  draw_box(kGlassRow, left + kGlassColumn - 1, 4, kGlassWidth + 2, A_DIM);
  int row = kGlassRow;
  for (const std::string& line : lines) {
    // The blanks give the full width its background, even where the line is shorter or empty.
    put_at(++row, left + kGlassColumn, std::string(kGlassWidth, ' '), COLOR_PAIR(kGlass));
    put_at(row, left + kGlassColumn, line, COLOR_PAIR(kGlass));
  }
}

// As much of a terminal as a serial console needs: line ends, backspace and long lines.
std::vector<std::string> console_lines(std::string_view text, std::size_t width) {
  // There is at least one line from the start, so `back` is valid even for the first character,
  // and empty text gives one empty line.
  std::vector<std::string> lines(1);
  for (const char c : text) {
    std::string& line = lines.back();
    // Goes back only within the line; at its start a backspace does nothing.
    if (c == '\b' && !line.empty()) line.pop_back();
    // Fills up to the next multiple of 8: from 2 characters to 8, and from 8 to 16.
    if (c == '\t') line.resize(line.size() / 8 * 8 + 8, ' ');
    // Carriage returns, escapes and bytes beyond ASCII are left out.
    if (c >= ' ' && c <= '~') line += c;
    // Comes last because adding a line may move the strings, after which `line` must not be used.
    if (c == '\n' || line.size() >= width) lines.emplace_back();
  }
  return lines;
}

std::string function_keys_item(int count) {
  if (count <= kFunctionKeysWithoutShift)
    return "|F1-F" + std::to_string(count) + "|: function keys.";
  return "|F1-F12|, with |Shift| F13-F" + std::to_string(count) + ": function keys.";
}

/// Empty when the telephones have none of those keys.
std::string ignored_keys_item(const std::set<std::string_view>& keys) {
  std::vector<std::string_view> ignored;
  std::ranges::copy_if(kIgnoredByServer, std::back_inserter(ignored),
                       [&](std::string_view key) { return keys.contains(key); });
  if (ignored.empty()) return {};
  std::string list;
  for (std::size_t index = 0; index < ignored.size(); ++index) {
    // With three keys, the second is preceded by a comma and the last by "or": TRANSFER,
    // CONFERENCE or REDIAL.
    if (index > 0) list += index + 1 == ignored.size() ? " or " : ", ";
    list += ignored[index];
  }
  return "The lab's call server does nothing with " + list + ".";
}

/// Fills lines, counting what is seen: the bars are not.
std::vector<std::string> in_lines(const std::vector<std::string>& items) {
  std::vector<std::string> lines(1);
  std::size_t width = 0;
  for (const std::string& item : items) {
    // `|q| quit` has 8 characters, of which 6 are seen.
    const std::size_t seen = item.size() - static_cast<std::size_t>(std::ranges::count(item, '|'));
    // The 2 are the gap between items. The test for a width above 0 lets an item that is too long
    // stand on a line of its own, without an empty line before it.
    if (width > 0 && width + 2 + seen > kHelpWidth) {
      lines.emplace_back();
      width = 0;
    }
    if (width > 0) {
      lines.back() += "  ";
      width += 2;
    }
    lines.back() += item;
    width += seen;
  }
  return lines;
}

}  // namespace

// Curses must be running with its default colours enabled, since -1 stands for the terminal's own
// background.
void define_colours() {
  constexpr short kDefault = -1;
  constexpr short kDarkGrey = 238;
  init_pair(kFirstLamp, COLOR_RED, kDefault);
  init_pair(kSecondLamp, COLOR_GREEN, kDefault);
  init_pair(kBothLamps, COLOR_YELLOW, kDefault);
  init_pair(kGlass, COLOR_BLACK, COLOR_GREEN);
  // Grey 238 exists only where there are more than 238 colours, as on a 256-colour terminal;
  // elsewhere keys are blue.
  init_pair(kKey, COLOR_WHITE, COLORS > kDarkGrey ? kDarkGrey : COLOR_BLUE);
  init_pair(kAccent, COLOR_CYAN, kDefault);
}

void draw_face(const Seat& seat, int left, bool chosen) {
  const attr_t frame = chosen ? COLOR_PAIR(kAccent) | A_BOLD : A_DIM;
  draw_box(0, left, kFaceHeight, kFaceWidth, frame);
  // Title and status are written over the top border, so the box has to be drawn first.
  put_at(0, left + 2, (chosen ? " ▶ " : " ") + seat.title() + " ", frame);
  if (const std::string status = seat.status(); !status.empty()) {
    // Placed from the right: a status of 5 characters starts at column 31 and ends, blanks
    // included, at 37, clear of the corner at 39.
    put_at(0, left + kFaceWidth - 4 - static_cast<int>(status.size()), " " + status + " ", frame);
  }

  draw_glass(seat.phone().lcd(), left);
  for (const Cap* cap : seat.caps()) draw_cap(seat, *cap, left);
  // One column behind the handset's key: 2 + 9 + 1 = 12.
  put_at(kHandset.row, left + kHandset.column + kHandset.width() + 1,
         seat.is_lifted() ? "lifted" : "on hook");
  draw_lamp(seat, kRingLamp, left);
  put(kRingLamp.name);
}

std::vector<std::string> key_help(const std::deque<Seat>& seats) {
  std::set<std::string_view> keys;
  for (const Seat& seat : seats) {
    for (const Cap* cap : seat.caps()) keys.insert(cap->name);
  }
  if (seats.size() > 1) keys.insert(kSeveral);
  std::vector<std::string> items;
  for (const HelpItem& item : kHelp) {
    if (item.key.empty() || keys.contains(item.key)) items.emplace_back(item.text);
  }
  // Counts names such as F01. The count doubles as the highest number in the help, which holds as
  // long as a telephone's function keys run from F01 without gaps.
  const auto functions = static_cast<int>(std::ranges::count_if(
      keys, [](std::string_view name) { return name.size() == 3 && name.starts_with('F'); }));
  if (functions > 0) items.push_back(function_keys_item(functions));
  items.emplace_back("Or use the mouse.");
  if (std::string ignored = ignored_keys_item(keys); !ignored.empty()) {
    items.push_back(std::move(ignored));
  }
  return in_lines(items);
}

void draw_help(std::string_view notice, const std::vector<std::string>& help) {
  int row = kFaceHeight;
  put_at(row, 1, notice, A_BOLD);
  for (std::string_view line : help) {
    // Stops at the first line that falls below the screen.
    if (move(++row, 1) != OK) return;
    // Each bar switches between text and key. `|q| quit` splits into an empty text, the key q and
    // the text " quit", so an item may begin with a key.
    for (bool is_key = false; !line.empty(); is_key = !is_key) {
      put(base::take_field(line, '|'), is_key ? COLOR_PAIR(kAccent) | A_BOLD : A_NORMAL);
    }
  }
}

void draw_console(const Seat& seat) {
  std::string heading = " Console of " + seat.title() + ".  ` or Esc: back to the panel";
  // Pads the heading so that the reversed bar crosses the screen, or cuts it to fit.
  heading.resize(static_cast<std::size_t>(COLS), ' ');
  put_at(0, 0, heading, A_REVERSE);

  const auto lines = console_lines(seat.phone().console(), static_cast<std::size_t>(COLS));
  // One row is taken by the heading. Only the newest lines that fit are shown.
  const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(LINES - 1));
  int row = 0;
  // The last line is written last, which leaves the cursor where the console's next character will
  // appear.
  for (const std::string& line : std::span(lines).last(shown)) put_at(++row, 0, line);
}

}  // namespace lab
