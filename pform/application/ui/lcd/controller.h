// The display controllers, byte by byte. For the driver, the volume bar and the self test.
#pragma once

#include <cstdint>

namespace orv {

/// The font LCD is driven through these; the character LCD has instructions instead.
enum class FontRegister : std::uint8_t {
  system = 0,
  clear = 1,
  cursor = 2,
  timing = 3,
  mode = 4,
  vertical_scroll = 5,
  scroll_enable = 6,
  horizontal_scroll = 7,
  address = 8,
  data = 9,
};

/// On the font LCD, a cell with this bit holds a narrow ASCII character by itself. Any other
/// character takes two cells, which hold its font address.
inline constexpr std::uint8_t kNarrowCell = 0x80;
inline constexpr std::uint8_t kBlankCell = kNarrowCell | ' ';
inline constexpr int kFontLcdCells = 32;
inline constexpr int kCharacterLcdCells = 24;

bool lcd_has_font();

/// One access to the instruction port or the data port, without waiting for the controller.
void KPLCD_InstRegWrite(std::uint8_t value);
void KPLCD_Send_Data(std::uint8_t value);
std::uint8_t KPLCD_Read_Data();

/// Polls until the controller is ready, but gives up in silence on one that never is.
void KPLCD_Busy_Check();
/// The same, telling the console what it finds.
void KPLCD_Busy_Check_Init();

// The routines below wait for the controller.

void lcd_instruct(std::uint8_t instruction);
void lcd_set_register(FontRegister which, std::uint8_t value);
void KPLCD_Scroll_off();

/// Write and read the cell at the write position, which then moves on. For either kind of LCD.
void KPLCD_Send_DDRAM(std::uint8_t cell);
std::uint8_t KPLCD_Read_DDRAM();

}  // namespace orv
