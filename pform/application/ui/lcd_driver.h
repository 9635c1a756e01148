// The two-line text display: the font LCD with its Korean font, or the character LCD.
//
// Any task may call these routines, but no interrupt. They poll the display and never sleep. One
// lock keeps each call whole; hold an `LcdLock` to keep several together.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv {

class [[nodiscard]] LcdLock {
 public:
  LcdLock();
  ~LcdLock();
  LcdLock(const LcdLock&) = delete;
  LcdLock& operator=(const LcdLock&) = delete;
};

/// The board start-up calls these two once, in this order, when it knows the LCD type.
void KPLCD_Driver_Init();
void KPLCD_HW_Init();

/// Clears the screen and shows a text on each line.
void full_display_lcd(std::string_view first, std::string_view second = {});
/// Clear one line and show a text on it.
void fir_display_lcd(std::string_view text);
void sec_display_lcd(std::string_view text);

enum lcd_area : int { LCD_SCREEN = 0, LCD_FIRST_LINE = 1, LCD_SECOND_LINE = 2 };

/// Blanks an `lcd_area` and leaves the write position at its start.
void KPLCD_Clear(int which);
/// Moves the write position. Lines are 0 and 1.
void KPLCD_XY_Set(std::uint8_t x, std::uint8_t line);
void KPLCD_Cursor_Set(bool on);
/// The cursor of the call server's menus.
void KPLCD_KPMenu_Csr_Set(bool on);

/// Writes a text (ASCII and KS X 1001) at the write position. The font LCD takes 19 characters of
/// two cells each; in the boot menus and during an upgrade, any number of one cell each.
void KPLCD_Display(std::string_view text);
/// The same for a line that was kept as cells: 21 characters, and a blank takes one cell.
void KPLCD_Emulator_Display(std::string_view text);
/// Moves the write position and writes there, with no other task's output between the two.
void lcd_display_at(std::uint8_t x, std::uint8_t line, std::string_view text);

/// The screen column of a character in an ordinary text.
std::uint8_t lcd_screen_column(unsigned character);

}  // namespace orv
