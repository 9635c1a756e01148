// Finds and debounces one key at a time.
#include "pform/bsp/input/keypad_poll.h"

namespace orv {
namespace {

constexpr int kPollsToPress = 3;
constexpr int kPollsToRelease = 3;
constexpr std::uint32_t kSettlingPasses = 40;

enum class KeyState { idle, detected, pressed };

KeyState kpdState = KeyState::idle;
int kpdCounter = 0;
int kpdReleaseCounter = 0;
/// The row count, when no row answered for the column.
std::uint8_t detectedRow = 0;
std::uint8_t detectedCol = 0;

std::uint32_t column_bit(const port::KeypadHal& hal, std::uint8_t column) {
  return 1U << hal.column_bits[column];
}

/// Whether driving this row lets go of a column that a key is pulling low.
bool row_answers(const port::KeypadHal& hal, std::uint8_t row, std::uint8_t column) {
  if (row >= hal.row_count) return false;
  port::write32(hal.drive_register, 1U << hal.row_bits[row]);
  port::spin(kSettlingPasses);
  const bool high = (port::read32(hal.input_register) & column_bit(hal, column)) != 0;
  port::write32(hal.drive_register, 0);
  return high;
}

/// Of several columns, the highest is taken.
void detect(const port::KeypadHal& hal, std::uint32_t pressed_columns) {
  detectedCol = hal.column_count - 1;
  while ((pressed_columns & column_bit(hal, detectedCol)) == 0) --detectedCol;
  detectedRow = 0;
  while (detectedRow < hal.row_count && !row_answers(hal, detectedRow, detectedCol)) ++detectedRow;
  kpdState = KeyState::detected;
  kpdCounter = 0;
  kpdReleaseCounter = 0;
}

std::optional<KeyChange> track(bool seen) {
  if (kpdState == KeyState::pressed) {
    if (seen || ++kpdReleaseCounter < kPollsToRelease) return std::nullopt;
    kpdState = KeyState::idle;
    return KeyChange{detectedRow, detectedCol, false};
  }
  if (!seen) kpdState = KeyState::idle;
  if (!seen || ++kpdCounter < kPollsToPress) return std::nullopt;
  kpdState = KeyState::pressed;
  return KeyChange{detectedRow, detectedCol, true};
}

}  // namespace

std::optional<KeyChange> vlm_kpad_poll(const port::KeypadHal& hal) {
  const std::uint32_t pressed_columns = ~port::read32(hal.input_register) & hal.column_mask;
  if (kpdState != KeyState::idle) {
    return track((pressed_columns & column_bit(hal, detectedCol)) != 0 &&
                 row_answers(hal, detectedRow, detectedCol));
  }
  if (pressed_columns != 0) detect(hal, pressed_columns);
  return std::nullopt;
}

}  // namespace orv
