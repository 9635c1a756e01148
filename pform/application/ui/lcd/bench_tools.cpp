// Shell routines for trying a display on the bench.
#include <cstdint>
#include <string_view>

#include "pform/application/ui/lcd/controller.h"
#include "pform/application/ui/lcd/font.h"
#include "pform/application/ui/lcd_driver.h"
#include "port/bus.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr port::Address kUncached = 0xA0000000;

void KPLCD_Scroll_Control(unsigned a, unsigned b, std::uint8_t position) {
  lcd_set_register(FontRegister::scroll_enable, ((a | b) & 0x0FU) != 0 ? 1 : 0);
  lcd_set_register(FontRegister::horizontal_scroll, position);
}

/// The character LCD's entry mode: whether the display moves with each character.
void KPLCD_Shift_Control(bool on) {
  lcd_instruct(on ? 0x07 : 0x06);
}

void KPLCD_0xff_Fill() {}

/// Writes and reads cells for a logic analyser to watch.
void KPLCD_Data_Verify(std::uint8_t count) {
  constexpr std::uint16_t kPattern = 0x09C5;
  constexpr int kFirstLineCount = 20;
  const LcdLock lock;
  KPLCD_HW_Init();
  KPLCD_Clear(LCD_SCREEN);
  KPLCD_XY_Set(0, 0);
  for (int i = 0; i < count; ++i) {
    if (i == kFirstLineCount) KPLCD_XY_Set(0, 1);
    lcd_write_glyph(kPattern);
  }
  KPLCD_XY_Set(0, 0);
  for (int i = 0; i < 2 * count; ++i) KPLCD_Read_DDRAM();
}

void register_write(port::Address address, std::uint32_t value) {
  port::write32(address | kUncached, value);
}

std::uint32_t register_read(port::Address address) {
  return port::read32(address | kUncached);
}

unsigned char_to_hex(char c) {
  const std::size_t value = std::string_view("0123456789abcdef").find(c);
  return value == std::string_view::npos ? 0 : static_cast<unsigned>(value);
}

/// Shows the character whose KS X 1001 code is typed in hexadecimal.
void han_display(std::string_view text) {
  port::printf("hexa length = %d\n", static_cast<int>(text.size()));
  if (text.empty() || text.size() % 4 != 0) return;
  const unsigned high = char_to_hex(text[0]) << 4U | char_to_hex(text[1]);
  const unsigned low = char_to_hex(text[2]) << 4U | char_to_hex(text[3]);
  port::printf("char 1 = %x, char 2 = %x\n", high, low);
  outhan(static_cast<std::uint16_t>(high << 8U | low));
}

SHELL_ROUTINE(KPLCD_Scroll_Control);
SHELL_ROUTINE(KPLCD_Shift_Control);
SHELL_ROUTINE(KPLCD_0xff_Fill);
SHELL_ROUTINE(KPLCD_Data_Verify);
SHELL_ROUTINE(register_write);
SHELL_ROUTINE(register_read);
SHELL_ROUTINE(char_to_hex);
SHELL_ROUTINE(han_display);

}  // namespace
}  // namespace orv
