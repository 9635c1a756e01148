// An HD44780-type controller with two lines of 24 characters on it.
#include <array>
#include <bit>

#include "host/board/lcd_controller.h"

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr int kLineCells = 40;
constexpr int kAllCells = 2 * kLineCells;
constexpr int kVisibleCells = 24;
constexpr Time kShortStep = 37us;
constexpr Time kLongStep = 1520us;

/// An instruction is known by its highest bit.
enum Instruction : unsigned {
  kClear = 0x01,
  kHome = 0x02,
  kEntryMode = 0x04,
  kDisplayControl = 0x08,
  kShift = 0x10,
  kSetAddress = 0x80,
};

std::string glyph(std::uint8_t code) {
  if (code >= ' ' && code <= '~') return {static_cast<char>(code)};
  return code == 0xFF ? "█" : kUnreadable;
}

// Both lines lie in one array, cells 0 to 39 and 40 to 79. `cursor_` is an index into all 80,
// while `window_` is the column, 0 to 39, at which both visible lines begin.
class CharacterLcd final : public LcdController {
 public:
  CharacterLcd() { cells_.fill(' '); }

  Time instruct(std::uint8_t instruction) override {
    const auto has = [instruction](unsigned bit) { return (instruction & bit) != 0; };
    switch (std::bit_floor(instruction)) {
      case kClear:
        cells_.fill(' ');
        // Clearing also restores left-to-right writing, which going home alone does not.
        direction_ = 1;
        [[fallthrough]];
      case kHome:
        cursor_ = window_ = 0;
        return kLongStep;
      case kEntryMode:
        direction_ = has(0x02) ? 1 : -1;
        window_follows_ = has(0x01);
        break;
      case kDisplayControl:
        on_ = has(0x04);
        break;
      case kShift:
        if (has(0x08)) {
          // Moving the picture right means that the window over the cells moves left, hence the
          // sign opposite to the cursor's.
          move_window(has(0x04) ? -1 : 1);
        } else {
          move_cursor(has(0x04) ? 1 : -1);
        }
        break;
      case kSetAddress:
        // Bit 0x40 selects the second line: 0xC5 gives 40 + 5 = 45. Six bits can count past a
        // line, so the remainder keeps the index inside the array: 0xFF gives 103 % 80 = 23.
        cursor_ = ((has(0x40) ? kLineCells : 0) + (instruction & 0x3F)) % kAllCells;
        break;
      // Instructions whose highest bit is 0x20 or 0x40, and zero, change nothing but still take
      // the short time.
      default:
        break;
    }
    return kShortStep;
  }

  Time write(std::uint8_t data) override {
    cells_[cursor_] = data;
    move_cursor(direction_);
    if (window_follows_) move_window(direction_);
    return kShortStep;
  }

  std::uint8_t read() override {
    const std::uint8_t data = cells_[cursor_];
    move_cursor(direction_);
    return data;
  }

  [[nodiscard]] std::string text(unsigned line) const override {
    std::string shown;
    for (int column = 0; on_ && column < kVisibleCells; ++column) {
      // The window wraps within its own line: with `window_` at 30, column 15 shows cell 5. `line`
      // must be 0 or 1.
      shown += glyph(cells_[line * kLineCells + (window_ + column) % kLineCells]);
    }
    return shown;
  }

 private:
  /// The end of each line leads to the start of the other.
  void move_cursor(int step) { cursor_ = (cursor_ + step + kAllCells) % kAllCells; }
  // Adding a full line first keeps the remainder from going negative: 0 - 1 + 40 gives 39.
  void move_window(int step) { window_ = (window_ + step + kLineCells) % kLineCells; }

  std::array<std::uint8_t, kAllCells> cells_{};
  int cursor_ = 0;
  int window_ = 0;
  int direction_ = 1;
  bool window_follows_ = false;
  bool on_ = false;
};

}  // namespace

std::unique_ptr<LcdController> make_character_lcd() {
  return std::make_unique<CharacterLcd>();
}

}  // namespace host
