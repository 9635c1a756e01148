// Where each character lies in the font LCD's ROM.
#include "pform/application/ui/lcd/font.h"

#include <optional>

#include "pform/application/ui/lcd/controller.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/bsp/board_facts.h"
#include "port/shell.h"

namespace orv {
namespace {

struct FontRange {
  std::uint16_t first_code;
  std::uint16_t last_code;
  std::uint16_t first_address;
};

constexpr FontRange kSymbols[] = {
    {0xA1A2, 0xA1FE, 0x0020}, {0xA2A1, 0xA2A3, 0x007D}, {0xA2A4, 0xA2F3, 0x00A0},
    {0xA3A1, 0xA3FE, 0x0D8C}, {0xA4A1, 0xA4FF, 0x0120}, {0xA5A1, 0xA5FF, 0x01A0},
    {0xA786, 0xA7E5, 0x0220}, {0xA7E6, 0xA7EF, 0x02A0}, {0xAAA1, 0xAAF6, 0x02AA},
    {0xABA1, 0xABFF, 0x0320}, {0xACA1, 0xACFE, 0x03A0},
};
constexpr FontRange kHangul{0xB0A1, 0xC8FE, 0x0400};
constexpr int kCodesPerRow = 94;
/// The ASCII characters lie where this row would, if the Hangul rows went on.
constexpr std::uint16_t kAsciiCodes = 0xCA80;

/// From the first Hangul row on, the rows follow each other without gaps.
constexpr std::uint16_t packed_address(std::uint16_t code) {
  const int row = (code >> 8) - (kHangul.first_code >> 8);
  const int column = (code & 0xFF) - (kHangul.first_code & 0xFF);
  return static_cast<std::uint16_t>(kHangul.first_address + row * kCodesPerRow + column);
}
static_assert(packed_address(kHangul.last_code) == 0x0D2D);
static_assert(packed_address(kAsciiCodes + 'A') == 0x0DAC);

std::optional<std::uint16_t> font_address(std::uint16_t code) {
  for (const FontRange& range : kSymbols) {
    if (code >= range.first_code && code <= range.last_code) {
      return static_cast<std::uint16_t>(range.first_address + (code - range.first_code));
    }
  }
  if (code >= kHangul.first_code && code <= kHangul.last_code) return packed_address(code);
  return std::nullopt;
}

void outhan1(std::uint16_t code) {
  lcd_write_glyph(packed_address(code));
}

void write_pairs(std::string_view pairs, void (*write)(std::uint16_t code)) {
  const LcdLock lock;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    const auto high = static_cast<std::uint8_t>(pairs[i]);
    const auto low = static_cast<std::uint8_t>(i + 1 < pairs.size() ? pairs[i + 1] : 0);
    write(static_cast<std::uint16_t>(high << 8U | low));
  }
}

void KPLCD_2CH_Display_1CH(std::string_view pairs) {
  write_pairs(pairs, outhan1);
}

}  // namespace

int lcd_get_str_length(std::string_view text, std::size_t bytes) {
  int count = 0;
  for (text = text.substr(0, bytes); !text.empty(); ++count) {
    text.remove_prefix(first_characters(text, 1).size());
  }
  return count;
}

void lcd_write_glyph(std::uint16_t address) {
  const LcdLock lock;
  KPLCD_Send_DDRAM(static_cast<std::uint8_t>(address));
  KPLCD_Send_DDRAM(static_cast<std::uint8_t>(address >> 8U));
}

void outhan(std::uint16_t code) {
  if (const auto address = font_address(code)) {
    lcd_write_glyph(*address);
  } else if (BOOT_KEY == BOOT_KEY_DIAGNOSE) {
    full_display_lcd("WRONG FONT ADDRESS!!", "PRESS * FOR RETURNING");
  } else {
    KPLCD_1CH_Display('?');
  }
}

void KPLCD_1CH_Display(char c) {
  outhan1(kAsciiCodes | static_cast<std::uint8_t>(c));
}

void KPLCD_2CH_Display(std::string_view pairs) {
  write_pairs(pairs, outhan);
}

SHELL_ROUTINE(lcd_get_str_length);
SHELL_ROUTINE_AS(test, lcd_write_glyph);
SHELL_ROUTINE(outhan);
SHELL_ROUTINE(outhan1);
SHELL_ROUTINE(KPLCD_1CH_Display);
SHELL_ROUTINE(KPLCD_2CH_Display);
SHELL_ROUTINE(KPLCD_2CH_Display_1CH);

}  // namespace orv
