// The call server's texts and editing commands, and the copy of the two lines that they act on.
#include <algorithm>

#include "pform/application/ui/lcd/activities.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/vxworks/mxp/src/calendar.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

/// A text this long replaces the input field; a shorter one is typed into it.
constexpr std::size_t kWholeField = 10;
/// On the character LCD the input field has this place and this width.
constexpr int kFieldColumn = 4;
constexpr std::size_t kFieldWidth = 16;

constexpr CalendarTime kTimeUntilTold{.year = 2005, .month = 1, .day = 1, .hour = 12};

enum class Shift { left, right };

std::string_view text_of(const LcdLine& line) {
  return {line.begin(), std::ranges::find(line, '\0')};
}

LcdLine& copy_of_line(std::uint8_t line) {
  return line == 0 ? lcd_mcb.line1 : lcd_mcb.line2;
}

int field_column() {
  return lcd_has_font() ? 0 : kFieldColumn;
}

/// What falls outside the line is dropped.
void put(LcdLine& line, std::int64_t index, char c) {
  if (index >= 0 && index < std::ssize(line)) line[static_cast<std::size_t>(index)] = c;
}

/// Closes the place at `index`, or opens one there that keeps its character.
void shift(LcdLine& line, std::size_t index, Shift direction, char padding) {
  if (index >= line.size()) return;
  auto* const place = line.begin() + index;
  if (direction == Shift::left) {
    std::copy(place + 1, line.end(), place);
    line.back() = padding;
  } else {
    std::copy_backward(place, line.end() - 1, line.end());
  }
}

void shift_field(unsigned column, Shift direction) {
  LcdLine& field = lcd_mcb.edit_line;
  const int index = std::max(static_cast<int>(column) - field_column(), 0);
  shift(field, index, direction, '\0');
  if (direction == Shift::right) {
    const std::string_view typed = lcd_mcb.last_char_text;
    put(field, index, typed.size() == 1 ? typed[0] : ' ');
    if (!lcd_has_font()) field[kFieldWidth] = '\0';
  }
  KPLCD_Clear(LCD_SECOND_LINE);
  lcd_display_at(field_column(), 1, text_of(field));
}

void shift_text(std::uint8_t position, Shift direction) {
  constexpr std::uint8_t kSecondLine = 0x10;
  if ((position & kSecondLine) != 0)
    return shift_field(unpack_position(position).column, direction);
  shift(lcd_mcb.line1, position, direction, ' ');
  lcd_redraw_line(0);
}

void move_cursor(std::uint8_t value) {
  // A nibble does not reach the character LCD's last columns, so lines 4 and 5 go on from 16.
  constexpr std::uint8_t kContinuedLines = 4;
  LcdPosition to = unpack_position(value);
  if (!lcd_has_font() && to.line >= kContinuedLines) {
    to.line -= kContinuedLines;
    to.column += 16;
  }
  if (to.line > 1) return;
  KPLCD_XY_Set(lcd_screen_column(to.column), to.line);
  lcd_mcb.position = to;
}

void clear(lcd_area area) {
  if (area != LCD_SECOND_LINE) lcd_mcb.line1.fill(' ');
  if (area != LCD_FIRST_LINE) {
    lcd_mcb.line2.fill(' ');
    if (lcd_mcb.volume.shown) lcd_mcb.volume.redraw_afterwards = true;
  }
  lcd_mcb.position = {0, area == LCD_SECOND_LINE};
  KPLCD_Clear(area);
}

/// Copies a text to the position and moves past it. On the font LCD a blank is kept as two.
void keep(std::string_view text) {
  LcdPosition& position = lcd_mcb.position;
  LcdLine& line = copy_of_line(position.line);
  for (const char c : text) {
    put(line, position.column++, c);
    if (c == ' ' && lcd_has_font()) put(line, position.column++, c);
  }
}

void type_into_field(std::string_view text) {
  LcdLine& field = lcd_mcb.edit_line;
  std::int64_t index = 0;
  if (text_of(field).empty()) {
    field = {};
    while (text.size() > 1 && text.ends_with(' ')) text.remove_suffix(1);
  } else if (text.size() < kWholeField) {
    index = std::int64_t{lcd_mcb.position.column} - 1 - field_column();
  } else {
    return;
  }
  for (const char c : text) put(field, index++, c);
}

void show_text(std::string_view text) {
  const bool new_field = lcd_has_font() ? lcd_mcb.position.column == 0 : text.size() >= kWholeField;
  if (new_field) lcd_mcb.edit_line = {};
  keep(text);
  lcd_mcb.last_char_text = text;
  Xspy(lcd_mcb.spy, SPY_EVENT, "LCD: DATA_CHAR(%s)", lcd_mcb.last_char_text.c_str());
  if (text != " ") type_into_field(text);
  KPLCD_Display(text);
}

void show_two_byte_text(std::string_view text) {
  constexpr std::size_t kBlankLine = 18;
  keep(text);
  --lcd_mcb.position.column;
  lcd_mcb.last_2char_text = text;
  Xspy(lcd_mcb.spy, SPY_INFO, "LCD: DATA_2CHAR(%s)", lcd_mcb.last_2char_text.c_str());
  if (text.size() < kBlankLine || text.find_first_not_of(' ') != std::string_view::npos)
    KPLCD_Display(text);
}

void keep_date(std::string_view text) {
  if (!lcd_mcb.clock.time_received) port::clock_settime({to_seconds(kTimeUntilTold)});
  lcd_mcb.clock.date = text;
  Xspy(lcd_mcb.spy, SPY_INFO, "LCD: DATE_DATA(%s)", lcd_mcb.clock.date.c_str());
}

}  // namespace

void lcd_forget_text() {
  lcd_mcb.line1.fill(' ');
  lcd_mcb.line2.fill(' ');
}

void lcd_action_command(std::uint8_t command, std::uint8_t value) {
  Xspy(lcd_mcb.spy, SPY_INFO, "LCD: lcd_action_command(%d, %d)", command, value);
  switch (command) {
    case LCD_ALLCLR:
      return clear(LCD_SCREEN);
    case LCD_UPPCLR:
      return clear(LCD_FIRST_LINE);
    case LCD_LOWCLR:
      return clear(LCD_SECOND_LINE);
    case LCD_CRON:
    case LCD_DISPLAY_ON_CRON:
      return KPLCD_KPMenu_Csr_Set(true);
    case LCD_CROFF:
    case LCD_DISPLAY_ON_CROFF:
      return KPLCD_KPMenu_Csr_Set(false);
    case LCD_SFTLEFT:
      return shift_text(value, Shift::left);
    case LCD_SFTRGHT:
      return shift_text(value, Shift::right);
    case LCD_CRPOS:
      return move_cursor(value);
    default:
      return;
  }
}

void lcd_action_data(std::uint8_t command, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (command == DATE_DATA) return keep_date(text);
  if (text.empty()) return;
  if (command == LCD_DATA_DGP_LCD_CHAR) show_text(text);
  if (command == LCD_DATA_DGP_LCD_2CHAR) show_two_byte_text(text);
}

void lcd_redraw_line(std::uint8_t line) {
  const LcdLock lock;
  KPLCD_XY_Set(0, line);
  KPLCD_Emulator_Display(text_of(copy_of_line(line)));
}

void lcd_buffer_display() {
  port::printf("lcd_mcb.line1    = %.40s\n", lcd_mcb.line1.data());
  port::printf("lcd_mcb.line2    = %.40s\n", lcd_mcb.line2.data());
  port::printf("lcd_mcb.position = (%d, %d)\n", static_cast<int>(lcd_mcb.position.column),
               lcd_mcb.position.line);
  lcd_redraw_line(0);
  lcd_redraw_line(1);
}

SHELL_ROUTINE(lcd_buffer_display);

}  // namespace orv
