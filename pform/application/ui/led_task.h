// The lamps: the task "LED", which makes them blink and ring, and direct control without it.
#pragma once

#include <cstdint>

namespace orv {

enum led_event : std::uint8_t {
  LED_ON_EVENT = 1,
  LED_FLICKER_EVENT = 2,
  LED_OFF_EVENT = 3,   ///< For the ring lamp, this alone ends `LED_RING_EVENT`.
  LED_RING_EVENT = 5,  ///< The ring lamp follows the cadence of the present ring type.
};

/// The function keys' lamps run from `LED_F01` to `LED_F21`. Numbers without a lamp are ignored.
enum led_index : std::uint8_t {
  LED_F01 = 0,
  LED_F21 = 20,
  LED_SPEAKER = 38,
  LED_HOLD = 39,
  LED_TRANSFER = 40,
  LED_MESSAGE = 94,  ///< This and the next are one lamp, the ring lamp.
  LED_BUSY = 95,
};

/// A lamp of one colour has only the first. A code above these switches a lamp off.
enum led_colour : std::uint8_t {
  LED_DARK = 0,
  LED_FIRST_COLOUR = 1,
  LED_SECOND_COLOUR = 2,
  LED_BOTH_COLOURS = 3,
};

/// Starts the task.
void led_task_init();

/// Queues a lamp request. `rate`, 0 to 6, is for blinking. Any task may call it; it never waits.
/// Returns 0, and changes nothing, before the task exists and when its queue is full.
int led_report_message(std::uint8_t type, std::uint32_t index, std::uint8_t colour,
                       std::uint8_t rate = 0);

/// Through the task: lights every lamp, or with `LED_DARK` switches every lamp off.
void key_led_all_modify(std::uint8_t colour);

// The routines below write to the board at once, from any task.

/// Sets the lamp with that `led_index`.
void led_control(std::uint32_t index, std::uint32_t colour);

inline constexpr int kRingLampKey = 22;

/// Sets a key's lamp. `key` is its key code, or its number: 1 to 21 for the function keys, then the
/// ring lamp, transfer, hold and speaker.
void key_led_control(int key, std::uint32_t colour);
void key_led_all(std::uint32_t colour);

}  // namespace orv
