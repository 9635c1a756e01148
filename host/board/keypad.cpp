// The key matrix of each board.
#include "host/board/keypad.h"

#include <algorithm>
#include <utility>

#include "host/board/chip.h"

namespace host {
namespace {

// Keeps the pressed keys as one column mask per row and shows them to the firmware in two ways.
// Pressing or releasing a key updates the masks and at once pulls the matching GPIO columns, and a
// change on a GPIO row line does the same. The controller's input register is instead worked out
// from the same masks whenever it is read, using the rows that the drive register leaves low. A
// boot key stays down until the controller's reset ends.
constexpr int kFirstRowGpio = 8;
constexpr int kFirstColumnGpio = 16;
constexpr unsigned kFirstColumnBit = 8;

using Caps = std::string_view[Keypad::kRows][Keypad::kColumns];

// clang-format off
constexpr Caps kCaps7730M = {
    {"1",    "4",          "7",        "*",       "F01", "",    "",    ""},
    {"2",    "5",          "8",        "0",       "F02", "",    "",    ""},
    {"3",    "6",          "9",        "#",       "F03", "",    "",    "L1"},
    {"VOL-", "REDIAL",     "TRANSFER", "HOLD",    "F04", "",    "",    "CENTER"},
    {"VOL+", "CONFERENCE", "",         "SPEAKER", "F05", "",    "",    "R1"},
    {"",     "",           "",         "",        "F06", "",    "",    ""},
    {"",     "",           "",         "",        "F07", "",    "",    "SCROLL"},
};
constexpr Caps kCaps7740K = {
    {"1",    "4",          "7",        "*",       "F08", "F01", "",    ""},
    {"2",    "5",          "8",        "0",       "F09", "F02", "",    ""},
    {"3",    "6",          "9",        "#",       "F10", "F03", "",    "L1"},
    {"VOL-", "REDIAL",     "TRANSFER", "HOLD",    "F11", "F04", "",    "CENTER"},
    {"VOL+", "CONFERENCE", "CALL",     "SPEAKER", "F12", "F05", "",    "R1"},
    {"MENU", "LEFT",       "OK",       "DOWN",    "F13", "F06", "",    ""},
    {"UP",   "CANCEL",     "RIGHT",    "END",     "F14", "F07", "",    "SCROLL"},
};
constexpr Caps kCaps7750K = {
    {"1",    "4",          "7",        "*",       "F15", "F08", "F01", ""},
    {"2",    "5",          "8",        "0",       "F16", "F09", "F02", ""},
    {"3",    "6",          "9",        "#",       "F17", "F10", "F03", "L1"},
    {"VOL-", "REDIAL",     "TRANSFER", "HOLD",    "F18", "F11", "F04", "CENTER"},
    {"VOL+", "CONFERENCE", "CALL",     "SPEAKER", "F19", "F12", "F05", "R1"},
    {"MENU", "LEFT",       "OK",       "DOWN",    "F20", "F13", "F06", ""},
    {"UP",   "CANCEL",     "RIGHT",    "END",     "F21", "F14", "F07", "SCROLL"},
};
// clang-format on

const Caps& caps_of(BoardKind kind) {
  if (kind == BoardKind::orv7730m) return kCaps7730M;
  return kind == BoardKind::orv7740k ? kCaps7740K : kCaps7750K;
}

// The 7730M has no MENU key in its table, so setup falls to the star key there. No boot key gives
// an empty cap, which set_key turns away.
std::string_view cap_of(BootKey key, BoardKind kind) {
  switch (key) {
    case BootKey::diagnose:
      return "#";
    case BootKey::linktest:
      return "0";
    case BootKey::setup:
      return kind == BoardKind::orv7730m ? "*" : "MENU";
    case BootKey::none:
      break;
  }
  return {};
}

}  // namespace

Keypad::Keypad(BoardKind kind) : RegisterBlock(kBase, sizeof registers_), kind_(kind) {
  for (int row = 0; row < static_cast<int>(kRows); ++row) {
    chip().gpio.watch(
        kFirstRowGpio + row, [this](bool /*level*/) { pull_gpio_columns(); }, this);
  }
  chip().reset_lines.watch(
      port::RESET_KEYPAD,
      [this](bool running) {
        registers_ = {};
        // Emptying held_ as it is used means that a later reset lets go of nothing. The registers
        // are cleared on both edges of the line.
        if (running) set_key(std::exchange(held_, {}), false);
      },
      this);
}

Keypad::~Keypad() {
  chip().gpio.forget(this);
  chip().reset_lines.forget(this);
}

bool Keypad::set_key(std::string_view cap, bool down) {
  // Unused positions in the tables are empty strings, so an empty cap would otherwise press the
  // first of them.
  if (cap.empty()) return false;
  for (std::size_t row = 0; row < kRows; ++row) {
    const auto& caps = caps_of(kind_)[row];
    const auto* const found = std::ranges::find(caps, cap);
    if (found == std::end(caps)) continue;
    // On every board "5" is at row 1, column 1, so its mask is 2 in down_[1].
    const unsigned column = 1U << (found - std::begin(caps));
    down_[row] = down ? down_[row] | column : down_[row] & ~column;
    pull_gpio_columns();
    return true;
  }
  return false;
}

void Keypad::hold(BootKey key) {
  held_ = cap_of(key, kind_);
  set_key(held_, true);
}

unsigned Keypad::columns_on(unsigned rows) const {
  unsigned columns = 0;
  for (std::size_t row = 0; row < kRows; ++row) {
    if ((rows >> row & 1U) != 0) columns |= down_[row];
  }
  return columns;
}

void Keypad::pull_gpio_columns() const {
  Gpio& gpio = chip().gpio;
  // A row counts as selected while its line is low, hence the inversion. With "5" down and GPIO 9
  // low, the result is 2 and GPIO 17 is pulled low. Inverted bits above the last row do no harm,
  // since columns_on looks at kRows bits only.
  const unsigned low = columns_on(~static_cast<unsigned>(gpio.levels() >> kFirstRowGpio));
  // Goes through the unpressed columns too, so that one pulled earlier is released.
  for (int column = 0; column < static_cast<int>(kColumns); ++column) {
    gpio.pull_low(kFirstColumnGpio + column, (low >> column & 1U) != 0);
  }
}

std::optional<std::uint32_t> Keypad::read_register(std::uint32_t offset) {
  if (offset != kInput) return registers_[offset / 4];
  // The controller holds low every row that it is not told to drive.
  const bool started = registers_[kControl / 4] != 0;
  // The drive register is zero after a reset, which selects all the rows, but until the control
  // register is nonzero no key shows.
  const unsigned low = started ? columns_on(~registers_[kDrive / 4]) : 0;
  // Columns read active low above the eight row bits, which read as ones: "5" alone on a selected
  // row gives 0xFDFF.
  return ~(low << kFirstColumnBit) & 0xFFFFU;
}

bool Keypad::write_register(std::uint32_t offset, std::uint32_t value) {
  // Refusing writes during reset keeps the registers at zero until the controller runs.
  if (offset == kInput || !chip().reset_lines.level(port::RESET_KEYPAD)) return false;
  registers_[offset / 4] = value;
  return true;
}

}  // namespace host
