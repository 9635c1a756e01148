// The self test's look at the font LCD: its font, its narrow characters, its cursor and scrolling.
//
// Its keys are the same on every model.
#include "pform/application/ui/lcd/font.h"

#include <algorithm>
#include <array>
#include <optional>

#include "pform/application/ui/key_codes.h"
#include "pform/application/ui/lcd/controller.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/menu/dialogues.h"
#include "pform/application/ui/menu/input_line.h"
#include "port/console.h"

namespace orv {
namespace {

enum class Mode { prompt, font, narrow, cursor, scroll };

constexpr int kGlyphsPerLine = kFontLcdCells / 2;
/// A typed number up to this is a font address, and above it a KS X 1001 code.
constexpr std::uint32_t kLastFontAddress = 0x1000;
constexpr std::array<std::uint8_t, 4> kCursorShapes{4, 5, 7, 0};
constexpr int kMaxVerticalScroll = 12;
constexpr int kMaxHorizontalScroll = 48;
constexpr std::uint8_t kScrollBothLines = 3;

Mode display_mode = Mode::prompt;
std::uint32_t inputAddr = 0;
bool half_toggle = false;
std::uint8_t curs_x = 0;
std::uint8_t curs_y = 0;
std::uint8_t curs_mode = 0;
std::uint8_t horiz_pos = 0;
std::uint8_t verti_pos = 0;

void enter(Mode mode) {
  font_test_end();
  display_mode = mode;
}

void enter(Mode mode, std::string_view title, std::string_view prompt) {
  enter(mode);
  full_display_lcd(title, prompt);
}

/// Six function keys stand for A to F.
std::optional<unsigned> hex_digit(std::uint8_t key) {
  if (numberpad_key(key)) return key;
  if (key >= UIU_KEY_F08 && key <= UIU_KEY_F13) return key - UIU_KEY_F08 + 10;
  return std::nullopt;
}

/// Fills the display with consecutive codes.
template <class Code>
void show_page(std::uint32_t code, int per_line, void (*write)(Code)) {
  KPLCD_Clear(LCD_SCREEN);
  for (const std::uint8_t line : {0, 1}) {
    KPLCD_XY_Set(0, line);
    for (int i = 0; i < per_line; ++i) write(static_cast<Code>(code++));
  }
}

void show_above_ruler(std::string_view text) {
  constexpr std::string_view kRuler = "1234567890123456789012345678901234567890";
  full_display_lcd(text, kRuler.substr(0, text.size()));
  KPLCD_XY_Set(0, 0);
}

/// In the narrow characters, the speaker key turns the page.
void show_sample(bool turns_page) {
  switch (display_mode) {
    case Mode::prompt:
      return;
    case Mode::font:
      show_page(inputAddr, kGlyphsPerLine,
                inputAddr <= kLastFontAddress ? lcd_write_glyph : outhan);
      inputAddr += kGlyphsPerLine;
      return;
    case Mode::narrow:
      show_page(turns_page && !half_toggle ? 0xC0 : 0x80, kFontLcdCells, KPLCD_Send_DDRAM);
      half_toggle = !turns_page || !half_toggle;
      return;
    case Mode::cursor:
      KPLCD_Cursor_Set(false);
      return show_above_ruler("APPLICATION TERMINAL DEVELOPMENT");
    case Mode::scroll:
      KPLCD_Scroll_off();
      horiz_pos = verti_pos = 0;
      return show_above_ruler("VELMORA APPLICATION TERMINAL DEVELOPMENT");
  }
}

std::uint8_t nudge(std::uint8_t& position, int step, int last) {
  return position = static_cast<std::uint8_t>(std::clamp(position + step, 0, last));
}

void arrow(int right, int down) {
  if (display_mode == Mode::cursor) {
    KPLCD_XY_Set(nudge(curs_x, right, kFontLcdCells - 1), nudge(curs_y, down, 1));
  } else if (display_mode == Mode::scroll && down != 0) {
    lcd_set_register(FontRegister::vertical_scroll, nudge(verti_pos, -down, kMaxVerticalScroll));
  } else if (display_mode == Mode::scroll) {
    lcd_set_register(FontRegister::scroll_enable, kScrollBothLines);
    lcd_set_register(FontRegister::horizontal_scroll,
                     nudge(horiz_pos, -right, kMaxHorizontalScroll));
  }
}

void next_cursor_shape() {
  if (display_mode != Mode::cursor) return;
  lcd_set_register(FontRegister::cursor, kCursorShapes[curs_mode++ % kCursorShapes.size()]);
}

}  // namespace

void font_test_key(std::uint8_t key) {
  if (const auto digit = hex_digit(key)) {
    enter(Mode::font);
    inputAddr = inputAddr * 16 + *digit;
    return;
  }
  switch (key) {
    case UIU_KEY_STAR:
      inputAddr = 0;
      return enter(Mode::prompt, "[2LINE]LCD FONT TEST", "ENTER HEXA FOR FONT TEST");
    case UIU_KEY_L1:
      return enter(Mode::narrow, "[2LINE]HALF CHARACTER DISPLAY", "PLEASE PRESS OK BUTTON");
    case UIU_KEY_CENTER:
      curs_x = curs_y = curs_mode = 0;
      return enter(Mode::cursor, "[2LINE]CURSOR DISPLAY", "PLEASE PRESS SCROLL OR ARROW");
    case UIU_KEY_R1:
      return enter(Mode::scroll, "[2LINE]SCROLL DISPLAY", "PLEASE PRESS ARROW BUTTON");
    case UIU_KEY_OK:
    case UIU_KEY_SPEAKER:
      return show_sample(key == UIU_KEY_SPEAKER);
    case UIU_KEY_SCROLL:
      return next_cursor_shape();
    case UIU_KEY_UP:
      return arrow(0, -1);
    case UIU_KEY_DOWN:
      return arrow(0, 1);
    case UIU_KEY_LEFT:
      return arrow(-1, 0);
    case UIU_KEY_RIGHT:
      return arrow(1, 0);
    default:
      port::printf("\n !! Wrong key input !! \n");
  }
}

void font_test_end() {
  KPLCD_Cursor_Set(false);
  KPLCD_Scroll_off();
}

}  // namespace orv
