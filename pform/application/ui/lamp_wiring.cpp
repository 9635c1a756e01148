// The lamps' wiring, and the routines that set a lamp without the LED task.
#include "pform/application/ui/lamp_wiring.h"

#include <algorithm>
#include <optional>
#include <span>

#include "pform/application/ui/key_codes.h"
#include "pform/application/ui/led_task.h"
#include "pform/models/model.h"
#include "port/bus.h"
#include "port/chip.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr int kNone = -1;

/// A lamp is on one register of the EPLD, or on one GPIO line for each colour.
struct Wiring {
  std::uint8_t place;
  int first_line = kNone;
  int second_line = kNone;
  int epld_register = kNone;
};

constexpr Wiring epld(std::uint8_t place, int number) {
  return {.place = place, .epld_register = number};
}

// clang-format off
constexpr Wiring kWiring7750K[] = {
    epld(0, 1),  epld(1, 2),  epld(2, 3),  epld(3, 4),   epld(4, 5),   epld(5, 6),   epld(6, 7),
    {7, 35, 34}, {8, 37, 36}, {9, 39, 38}, epld(10, 8),  epld(11, 9),  epld(12, 10), epld(13, 11),
    {14, 3, 2},  {15, 5, 4},  {16, 7, 6},  {17, 41, 40}, {18, 43, 42}, {19, 45, 44}, {20, 47, 46},
    {LED_SPEAKER, 50}, {LED_HOLD, 48}, {LED_TRANSFER, 49},
    {LED_MESSAGE, 32, 33}, {LED_BUSY, 32, 33},
};

constexpr Wiring kWiring7730M[] = {
    {0, 3, 2}, {1, 5, 4}, {2, 7, 6}, {3, 41, 40}, {4, 43, 42}, {5, 45, 44}, {6, 47, 46},
    {LED_SPEAKER, 48}, {LED_HOLD, 49}, {LED_TRANSFER, 50},
    {LED_MESSAGE, 32, 33}, {LED_BUSY, 32, 33},
};
// clang-format on

constexpr port::Address kEpldBase = 0xBE000000;
constexpr port::Address kEpldStride = 8;

/// The lamps of the key numbers after the function keys'.
constexpr led_index kOtherKeyLamps[] = {LED_MESSAGE, LED_TRANSFER, LED_HOLD, LED_SPEAKER};
constexpr int kLastKeyNumber = kRingLampKey + std::ssize(kOtherKeyLamps) - 1;
/// A model with fewer keys moves the numbers up to this one past the places that it lacks.
constexpr std::uint32_t kLastShiftedNumber = 14;

void epld_light_led(int number, std::uint16_t value) {
  port::write16(kEpldBase + kEpldStride * static_cast<port::Address>(number), value);
}

void drive(std::span<const Wiring> board, std::uint32_t place, std::uint32_t colour) {
  const auto lamp = std::ranges::find(board, place, &Wiring::place);
  if (lamp == board.end()) return;
  if (colour > LED_BOTH_COLOURS) colour = LED_DARK;
  // A low line lights its lamp.
  const int first = (colour & LED_FIRST_COLOUR) != 0 ? 0 : 1;
  const int second = (colour & LED_SECOND_COLOUR) != 0 ? 0 : 1;
  if (lamp->epld_register != kNone) {
    epld_light_led(lamp->epld_register, static_cast<std::uint16_t>(first << 15 | second << 14));
  }
  if (lamp->first_line != kNone) port::tnetv1050_gpio_out(lamp->first_line, first);
  if (lamp->second_line != kNone) port::tnetv1050_gpio_out(lamp->second_line, second);
}

std::uint32_t shifted(std::uint32_t number) {
  return number <= kLastShiftedNumber ? number + model().lamp_shift : number;
}

std::optional<std::uint32_t> place_of_key(int key) {
  if (key >= 1 && key < kRingLampKey) return shifted(static_cast<std::uint32_t>(key)) - 1;
  if (key >= kRingLampKey && key <= kLastKeyNumber) return kOtherKeyLamps[key - kRingLampKey];
  if (key >= UIU_KEY_F01 && key <= UIU_KEY_F21) return key - UIU_KEY_F01;
  if (key == UIU_KEY_TRANSFER) return LED_TRANSFER;
  if (key == UIU_KEY_HOLD) return LED_HOLD;
  if (key == UIU_KEY_SPEAKER) return LED_SPEAKER;
  return std::nullopt;
}

}  // namespace

void led_control_7750K(std::uint32_t place, std::uint32_t colour) {
  drive(kWiring7750K, place, colour);
}

void led_control_7730M(std::uint32_t place, std::uint32_t colour) {
  drive(kWiring7730M, place, colour);
}

void led_control(std::uint32_t index, std::uint32_t colour) {
  model().set_lamp(shifted(index), colour);
}

void key_led_control(int key, std::uint32_t colour) {
  if (const auto place = place_of_key(key)) model().set_lamp(*place, colour);
}

void key_led_all(std::uint32_t colour) {
  for (int key = 1; key <= kLastKeyNumber; ++key) key_led_control(key, colour);
}

SHELL_ROUTINE(led_control);
SHELL_ROUTINE(key_led_control);
SHELL_ROUTINE(key_led_all);

}  // namespace orv
