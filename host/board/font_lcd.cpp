// The controller with a Korean font, and how its cells read as text.
//
// A cell from 0x80 up holds a narrow ASCII character. A character of the font takes two cells: the
// low byte of its address, and then the high byte, which is small.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "host/board/lcd_controller.h"

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kLineCells = 64;
constexpr unsigned kVisibleCells = 32;
constexpr std::uint8_t kNarrow = 0x80;
constexpr std::uint8_t kBlank = kNarrow | ' ';
constexpr std::uint8_t kLastFontPage = 0x10;
constexpr std::uint8_t kClearCode = 0x55;
constexpr std::uint8_t kPowerUpScroll = 6;

enum Register : std::uint8_t {
  kClear = 1,
  kVerticalScroll = 5,
  kScrollEnable = 6,
  kHorizontalScroll = 7,
  kAddress = 8,
  kData = 9,
};

/// A run of the ROM, and the KS X 1001 code of its first character. A row has 94.
struct RomRun {
  unsigned first;
  unsigned last;
  unsigned code;
};
constexpr RomRun kRom[] = {
    {0x0020, 0x007F, 0xA1A2}, {0x00A0, 0x00EF, 0xA2A4}, {0x0120, 0x017D, 0xA4A1},
    {0x01A0, 0x01FD, 0xA5A1}, {0x023B, 0x027F, 0xA7A1}, {0x02A0, 0x02A9, 0xA7E6},
    {0x02AA, 0x02FF, 0xAAA1}, {0x0320, 0x037D, 0xABA1}, {0x03A0, 0x03FD, 0xACA1},
    {0x0400, 0x0D2D, 0xB0A1},
};
constexpr unsigned kRowLength = 94;
constexpr unsigned kRowStart = 0xA1;
constexpr unsigned kAsciiAddress = 0x0D6B;

std::string from_ascii(unsigned code) {
  return code >= ' ' && code <= '~' ? std::string{static_cast<char>(code)} : kUnreadable;
}

std::string from_ks_x_1001(unsigned row, unsigned column) {
  static auto* const converter = iconv_open("UTF-8", "EUC-KR");
  std::array<char, 2> code{static_cast<char>(row), static_cast<char>(column)};
  std::array<char, 4> utf8{};
  char* in = code.data();
  char* out = utf8.data();
  std::size_t in_left = code.size();
  std::size_t out_left = utf8.size();
  const bool opened = reinterpret_cast<std::intptr_t>(converter) != -1;
  if (!opened || iconv(converter, &in, &in_left, &out, &out_left) != 0) return kUnreadable;
  return {utf8.data(), out};
}

std::string from_rom(unsigned address) {
  for (const RomRun& run : kRom) {
    if (address < run.first || address > run.last) continue;
    const unsigned place = (run.code & 0xFFU) - kRowStart + (address - run.first);
    return from_ks_x_1001((run.code >> 8U) + place / kRowLength, kRowStart + place % kRowLength);
  }
  return from_ascii(address - kAsciiAddress);
}

/// For each cell that begins a character of the font, that character's address.
using Addresses = std::array<std::optional<std::uint16_t>, kLineCells>;

/// Only from the right is there no doubt which cells are pairs: a low byte may be any value.
Addresses find_pairs(std::span<const std::uint8_t> cells) {
  Addresses addresses;
  for (int cell = kLineCells - 1; cell > 0; --cell) {
    if (cells[cell] > kLastFontPage) continue;
    --cell;
    addresses[cell] = static_cast<std::uint16_t>(cells[cell + 1] << 8U | cells[cell]);
  }
  return addresses;
}

class FontLcd final : public LcdController {
 public:
  /// Until it is set up, the controller scrolls as it happens to power up.
  FontLcd() {
    cells_.fill(kBlank);
    registers_[kVerticalScroll] = kPowerUpScroll;
    registers_[kScrollEnable] = 1;
    registers_[kHorizontalScroll] = kPowerUpScroll;
  }

  Time instruct(std::uint8_t instruction) override {
    selected_ = instruction;
    return {};
  }

  Time write(std::uint8_t data) override {
    if (selected_ == kClear && data == kClearCode) {
      cells_.fill(kBlank);
      address_ = 0;
      return 15us;
    }
    if (selected_ == kScrollEnable) scrolling_ = data != 0;
    if (selected_ == kHorizontalScroll) scroll_ = data;
    if (selected_ == kAddress) address_ = data;
    if (selected_ == kData) {
      next_cell() = data;
    } else if (selected_ < registers_.size()) {
      registers_[selected_] = data;
    }
    return {};
  }

  /// The cells, where the next cell goes, or what the selected register was set to last: a test
  /// reads the cursor and the scroll positions so.
  std::uint8_t read() override {
    if (selected_ == kData) return next_cell();
    if (selected_ == kAddress) return address_;
    return selected_ < registers_.size() ? registers_[selected_] : 0;
  }

  [[nodiscard]] std::string text(unsigned line) const override {
    std::array<std::uint8_t, kLineCells> cells{};
    const auto stored = std::span(cells_).subspan(line * kLineCells, kLineCells);
    std::ranges::rotate_copy(stored, stored.begin() + (scrolling_ ? scroll_ % kLineCells : 0),
                             cells.begin());
    const Addresses pairs = find_pairs(cells);
    // Among the font's characters, it takes two blank cells to make one blank.
    const bool wide = std::any_of(pairs.begin(), pairs.begin() + kVisibleCells,
                                  [](const auto& pair) { return pair.has_value(); });
    std::string shown;
    for (unsigned cell = 0; cell < kVisibleCells; ++cell) {
      if (pairs[cell]) {
        shown += from_rom(*pairs[cell++]);
        continue;
      }
      shown += from_ascii(cells[cell] ^ kNarrow);
      if (wide && cells[cell] == kBlank && cells[cell + 1] == kBlank && !pairs[cell + 1]) ++cell;
    }
    return shown;
  }

 private:
  std::uint8_t& next_cell() { return cells_[address_++ % cells_.size()]; }

  std::array<std::uint8_t, 2 * kLineCells> cells_{};
  std::uint8_t selected_ = 0;
  std::array<std::uint8_t, kData> registers_{};
  std::uint8_t address_ = 0;
  std::uint8_t scroll_ = kPowerUpScroll;
  bool scrolling_ = true;
};

}  // namespace

std::unique_ptr<LcdController> make_font_lcd() {
  return std::make_unique<FontLcd>();
}

}  // namespace host
