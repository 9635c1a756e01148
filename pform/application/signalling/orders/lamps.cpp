// The server's orders to the lamps, and the sharing of the ring lamp.
//
// In KP that one lamp shows, in order of precedence, a ring, the busy state and a waiting message.
#include <array>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/router.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/ui/led_task.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr std::uint32_t kKpLampCount = 128;
constexpr std::uint8_t kStateOff = 0;
constexpr std::uint8_t kStateOn = 7;
constexpr std::uint8_t kRingRate = 3;

/// What an order says of one lamp.
struct Attribute {
  std::uint8_t bits = 0;

  [[nodiscard]] bool is_unchanged() const { return (bits & 0x08U) != 0; }
  [[nodiscard]] unsigned colour_bits() const { return bits >> 6U; }
  /// Between off and on, the rates of flicker.
  [[nodiscard]] std::uint8_t state() const { return bits & 0x07U; }
  [[nodiscard]] bool is_lit() const { return state() != kStateOff; }

  [[nodiscard]] led_colour colour() const {
    constexpr std::array kColours{LED_FIRST_COLOUR, LED_BOTH_COLOURS, LED_SECOND_COLOUR, LED_DARK};
    return kColours[colour_bits()];
  }

  [[nodiscard]] led_event event() const {
    if (!is_lit()) return LED_OFF_EVENT;
    return state() == kStateOn ? LED_ON_EVENT : LED_FLICKER_EVENT;
  }
};

bool ring_led_ring = false;
Attribute ring_led_busy;
Attribute ring_led_msg;

void set_lamp(std::uint32_t index, Attribute attribute) {
  cm_send_to_led_message(attribute.event(), index, attribute.colour(), attribute.state());
}

/// Switches the ring lamp off, which also ends a ring, and shows what has precedence now.
void refresh_ring_lamp() {
  cm_send_to_led_message(LED_OFF_EVENT, LED_MESSAGE, LED_DARK);
  if (ring_led_busy.is_lit()) {
    Xspy(main_mcb.mcb_spy_led, SPY_EVENT, "[LED]: RINGLED_BUSY(type=%d)", ring_led_busy.state());
    set_lamp(LED_BUSY, ring_led_busy);
  } else if (ring_led_msg.is_lit()) {
    Xspy(main_mcb.mcb_spy_led, SPY_EVENT, "[LED]: RINGLED_MSG(type=%d)", ring_led_msg.state());
    set_lamp(LED_MESSAGE, ring_led_msg);
  }
}

void trace_ring_lamp(const char* cause) {
  Xspy(main_mcb.mcb_spy_led, SPY_EVENT, "[LED]: [RING-%s]RING(%d), BUSY(%d), MSG(%d)", cause,
       ring_led_ring, ring_led_busy.is_lit(), ring_led_msg.is_lit());
}

void set_kp_lamp(std::uint32_t index, Attribute attribute) {
  if (index == LED_BUSY) {
    ring_led_busy = attribute;
    if (!ring_led_ring) refresh_ring_lamp();
    trace_ring_lamp("BUSY");
  } else if (index == LED_MESSAGE) {
    ring_led_msg = attribute;
    if (!ring_led_ring && !ring_led_busy.is_lit()) refresh_ring_lamp();
    trace_ring_lamp("MSG");
  } else {
    set_lamp(index, attribute);
  }
}

led_colour ring_colour(std::uint8_t selector) {
  constexpr std::uint8_t kBothLamps = 127;
  if (selector == LED_MESSAGE) return LED_FIRST_COLOUR;
  if (selector == LED_BUSY) return LED_SECOND_COLOUR;
  return selector == kBothLamps ? LED_BOTH_COLOURS : LED_DARK;
}

void led_test_start() {
  constexpr std::uint8_t kRate = 4;
  for (const led_event event : {LED_FLICKER_EVENT, LED_ON_EVENT, LED_OFF_EVENT}) {
    for (const std::uint32_t index : {8, 2}) {
      cm_send_to_led_message(event, index, LED_FIRST_COLOUR, kRate);
    }
  }
}

void test_led_control(std::uint8_t count, std::uint8_t event, std::uint8_t rate,
                      std::uint16_t delay) {
  for (std::uint32_t index = 0; index < count; ++index) {
    cm_send_to_led_message(event, index, LED_FIRST_COLOUR, rate);
    port::taskDelay(delay);
  }
}

}  // namespace

void kp_fn_large_led_data(const ServerMessage& order) {
  for (std::uint32_t index = 0; index < kKpLampCount; ++index) {
    if (const Attribute attribute{order.u8(index)}; !attribute.is_unchanged()) {
      set_kp_lamp(index, attribute);
    }
    // The LED task's ring holds far fewer requests than one order makes.
    port::taskDelay(1);
  }
}

void hxr_fn_large_led_data(const ServerMessage& order) {
  const std::uint8_t index = order.u8(0);
  const Attribute attribute{order.u8(1)};
  if (attribute.is_unchanged()) return;
  port::printf("[LINE%d] Color:%u, Status:%d\n", index + 1, attribute.colour_bits(),
               attribute.state());
  set_lamp(index, attribute);
}

void kp_fn_normal_dgp_ringled(const ServerMessage& order) {
  if (!kp_is_hxr()) {
    ring_led_ring = order.u8(1) != 0;
    if (ring_led_ring) {
      cm_send_to_led_message(LED_OFF_EVENT, LED_MESSAGE, LED_DARK);
      cm_send_to_led_message(LED_RING_EVENT, LED_MESSAGE, ring_colour(order.u8(2)), kRingRate);
    } else {
      refresh_ring_lamp();
    }
  }
  trace_ring_lamp("RING");
}

SHELL_ROUTINE(led_test_start);
SHELL_ROUTINE(test_led_control);

}  // namespace orv
