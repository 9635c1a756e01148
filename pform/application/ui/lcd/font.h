// The font LCD's two-cell characters, and texts that mix ASCII with KS X 1001.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv {

/// Whether the byte starts a character of two bytes.
constexpr bool lcd_check_2byte(char byte) {
  return (static_cast<std::uint8_t>(byte) & 0x80U) != 0;
}

/// The first `count` characters of a text.
constexpr std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t size = 0;
  for (; count > 0 && size < text.size(); --count) size += lcd_check_2byte(text[size]) ? 2 : 1;
  return text.substr(0, size);
}

/// The number of characters that begin in the first `bytes` bytes.
int lcd_get_str_length(std::string_view text, std::size_t bytes);

/// Writes the character at a font address.
void lcd_write_glyph(std::uint16_t address);
/// Writes the character with a KS X 1001 code. One that the font lacks shows as "?", or in the
/// self test as a message.
void outhan(std::uint16_t code);
/// Writes an ASCII character.
void KPLCD_1CH_Display(char c);
/// Writes a text of KS X 1001 codes only.
void KPLCD_2CH_Display(std::string_view pairs);

}  // namespace orv
