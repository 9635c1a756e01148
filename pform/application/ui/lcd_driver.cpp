// Clearing, positioning and text on either kind of display.
#include "pform/application/ui/lcd_driver.h"

#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/ui/lcd/controller.h"
#include "pform/application/ui/lcd/font.h"
#include "pform/bsp/board_facts.h"
#include "port/shell.h"

namespace orv {
namespace {

// The character LCD's instructions.
constexpr std::uint8_t kClearDisplay = 0x01;
constexpr std::uint8_t kCursorOff = 0x0C;
constexpr std::uint8_t kCursorOn = 0x0E;
constexpr std::uint8_t kSetAddress = 0x80;

// Values for the font LCD's registers.
constexpr std::uint8_t kClearAll = 0x55;
constexpr std::uint8_t kMenuCursor = 4;
constexpr std::uint8_t kTextCursor = 5;

constexpr std::uint8_t kSecondLineAddress = 0x40;
constexpr std::uint16_t kRightArrow = 0xA1E6;

/// How the font LCD shows a text in two-cell characters.
struct WideStyle {
  std::size_t max_characters;
  int cells_per_blank;
};

void write_cells(std::uint8_t cell, int count) {
  for (int i = 0; i < count; ++i) KPLCD_Send_DDRAM(cell);
}

void write_wide(std::string_view text, WideStyle style) {
  text = first_characters(text, style.max_characters);
  while (!text.empty()) {
    const std::string_view character = first_characters(text, 1);
    text.remove_prefix(character.size());
    if (lcd_check_2byte(character[0])) {
      KPLCD_2CH_Display(character);
    } else if (character == " ") {
      write_cells(kBlankCell, style.cells_per_blank);
    } else if (character == "~") {
      outhan(kRightArrow);
    } else {
      KPLCD_1CH_Display(character[0]);
    }
  }
}

void write_text(std::string_view text, bool narrow, WideStyle style) {
  const LcdLock lock;
  text = text.substr(0, text.find('\0'));
  if (lcd_has_font() && !narrow) return write_wide(text, style);
  const std::uint8_t mark = lcd_has_font() ? kNarrowCell : 0;
  for (const char c : text) KPLCD_Send_DDRAM(static_cast<std::uint8_t>(c) | mark);
}

void blank_line(std::uint8_t line) {
  const LcdLock lock;
  KPLCD_XY_Set(0, line);
  if (lcd_has_font()) {
    write_cells(kBlankCell, kFontLcdCells);
  } else {
    write_cells(' ', kCharacterLcdCells);
  }
  KPLCD_XY_Set(0, line);
}

void set_cursor(bool on, std::uint8_t font_lcd_shape) {
  if (lcd_has_font()) {
    lcd_set_register(FontRegister::cursor, on ? font_lcd_shape : 0);
  } else {
    lcd_instruct(on ? kCursorOn : kCursorOff);
  }
}

}  // namespace

void KPLCD_Clear(int which) {
  if (which == LCD_FIRST_LINE) return blank_line(0);
  if (which == LCD_SECOND_LINE) return blank_line(1);
  if (which != LCD_SCREEN) return;
  if (lcd_has_font()) {
    lcd_set_register(FontRegister::clear, kClearAll);
  } else {
    lcd_instruct(kClearDisplay);
  }
}

void KPLCD_XY_Set(std::uint8_t x, std::uint8_t line) {
  if (line > 1) return;
  const auto address = static_cast<std::uint8_t>(line * kSecondLineAddress + x);
  if (lcd_has_font()) {
    lcd_set_register(FontRegister::address, address);
  } else {
    lcd_instruct(kSetAddress | address);
  }
}

void KPLCD_Cursor_Set(bool on) {
  set_cursor(on, kTextCursor);
}

void KPLCD_KPMenu_Csr_Set(bool on) {
  set_cursor(on, kMenuCursor);
}

void KPLCD_Display(std::string_view text) {
  write_text(text, BOOT_KEY != BOOT_KEY_NONE || upgrade_param.busy, {19, 2});
}

void KPLCD_Emulator_Display(std::string_view text) {
  write_text(text, BOOT_KEY != BOOT_KEY_NONE, {21, 1});
}

void lcd_display_at(std::uint8_t x, std::uint8_t line, std::string_view text) {
  const LcdLock lock;
  KPLCD_XY_Set(x, line);
  KPLCD_Display(text);
}

std::uint8_t lcd_screen_column(unsigned character) {
  return static_cast<std::uint8_t>(lcd_has_font() ? 2 * character : character);
}

void full_display_lcd(std::string_view first, std::string_view second) {
  const LcdLock lock;
  KPLCD_Clear(LCD_SCREEN);
  lcd_display_at(0, 0, first);
  lcd_display_at(0, 1, second);
}

void fir_display_lcd(std::string_view text) {
  const LcdLock lock;
  KPLCD_Clear(LCD_FIRST_LINE);
  KPLCD_Display(text);
}

void sec_display_lcd(std::string_view text) {
  const LcdLock lock;
  KPLCD_Clear(LCD_SECOND_LINE);
  KPLCD_Display(text);
}

SHELL_ROUTINE(KPLCD_Clear);
SHELL_ROUTINE(KPLCD_XY_Set);
SHELL_ROUTINE(KPLCD_Cursor_Set);
SHELL_ROUTINE(KPLCD_Display);
SHELL_ROUTINE(KPLCD_Emulator_Display);
SHELL_ROUTINE(full_display_lcd);

}  // namespace orv
