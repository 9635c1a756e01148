// The LED task: one step every 20 ms makes all the blinking and the ring cadence.
#include "pform/application/ui/led_task.h"

#include <algorithm>
#include <array>

#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/tone/tone_tables.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint32_t kQueueDepth = 80;
constexpr mxp_events kQueueEvents = 0x0A;
constexpr unsigned kStepMs = 20;
constexpr std::uint32_t kStepsPerBlinkCount = 3;
/// In blink counts, by rate.
constexpr std::array<std::uint8_t, 7> kHalfPeriods{1, 16, 8, 4, 2, 1, 16};
constexpr std::uint8_t kSteadyRate = 7;

struct led_msg {
  std::uint8_t type = 0;
  std::uint32_t index = 0;
  std::uint8_t colour = 0;
  std::uint8_t rate = 0;
};

class Engine {
 public:
  void handle(const led_msg& message) {
    if (message.index >= blinks_.size()) return;
    Blink& blink = blinks_[message.index];
    switch (message.type) {
      case LED_ON_EVENT:
        blink = {};
        return led_control(message.index, message.colour);
      case LED_FLICKER_EVENT:
        blink = {kHalfPeriods[std::min<std::size_t>(message.rate, kHalfPeriods.size() - 1)],
                 message.colour};
        return;
      case LED_OFF_EVENT:
        blink = {};
        if (message.index == LED_BUSY) ring_ = {};
        return led_control(message.index, LED_DARK);
      case LED_RING_EVENT:
        return start_ring(message.colour);
      default:
        return;
    }
  }

  void step() {
    if (++steps_ % kStepsPerBlinkCount == 0) ++blink_count_;
    for (std::uint32_t index = 0; index < blinks_.size(); ++index) {
      const auto [half_period, colour] = blinks_[index];
      if (half_period == 0 || blink_count_ % half_period != 0) continue;
      led_control(index, blink_count_ / half_period % 2 == 1 ? colour : std::uint8_t{LED_DARK});
    }
    if (ring_.cadence != nullptr && --ring_.steps_left <= 0) next_ring_interval();
  }

 private:
  /// A half period of 0 is a lamp that does not blink.
  struct Blink {
    std::uint8_t half_period = 0;
    std::uint8_t colour = LED_DARK;
  };

  /// The even intervals are the on-times.
  struct Ring {
    const RingCadence* cadence = nullptr;
    std::uint8_t colour = LED_DARK;
    unsigned interval = 0;
    int steps_left = 0;
  };

  /// The lamp stays as it is through the first on-time.
  void start_ring(std::uint8_t colour) {
    // After a ring has been switched off, the ring type is no row of the table.
    const std::size_t type = channel_record(0).ring_type;
    const RingCadence& cadence =
        def_ring_cadence_table[type < def_ring_cadence_table.size() ? type : 0];
    ring_ = {&cadence, colour, 0, static_cast<int>(cadence.on[0] / kStepMs)};
  }

  void next_ring_interval() {
    const RingCadence& cadence = *ring_.cadence;
    if (++ring_.interval >= 2U * cadence.pairs) ring_.interval = 0;
    const bool on = ring_.interval % 2 == 0;
    led_control(LED_MESSAGE, on ? ring_.colour : std::uint8_t{LED_DARK});
    ring_.steps_left =
        static_cast<int>((on ? cadence.on : cadence.off)[ring_.interval / 2] / kStepMs);
  }

  std::array<Blink, 128> blinks_{};
  Ring ring_;
  std::uint32_t steps_ = 0;
  std::uint32_t blink_count_ = 0;
};

mxp_queue* queue = nullptr;
MessageRing<led_msg, 40> ring;
Engine engine;

void run(mxp_word /*unused*/) {
  for (;;) {
    mxp_events events = 0;
    if (XevWait(kQueueEvents, MXP_WAIT_ANY, port::ms_to_ticks(kStepMs), &events) == MXP_OK) {
      while (const auto message = receive_message<led_msg>(queue, port::NO_WAIT)) {
        engine.handle(*message);
      }
    }
    engine.step();
  }
}

}  // namespace

void led_task_init() {
  mxp_tcb* task = nullptr;
  if (const int rc = XtCreate({"LED", 80, 5000}, run, 0, &task); rc != MXP_OK) {
    port::printf("led Task: Failed. rc = %d\n", rc);
  }
  if (const int rc = XqCreate({"LEDQ", kQueueDepth, task, kQueueEvents}, &queue); rc != MXP_OK) {
    port::printf("LED Queue Task: Failed. rc = %d\n", rc);
  }
}

int led_report_message(std::uint8_t type, std::uint32_t index, std::uint8_t colour,
                       std::uint8_t rate) {
  // The ring lamp has two numbers but one state.
  if (index == LED_MESSAGE) index = LED_BUSY;
  const RingResult result = ring.post(queue, {type, index, colour, rate});
  if (result.outcome == RingResult::Outcome::refused) {
    port::printf("[%s]Queue error(rc=%d, count=%d)\n", __func__, result.rc, result.waiting);
  } else if (!result) {
    Xspy(kSpyAllKeys, SPY_MAJOR, "[%s]XqPost Error!", __func__);
  }
  return result ? 1 : 0;
}

void key_led_all_modify(std::uint8_t colour) {
  const auto set = [colour](std::uint32_t index) {
    led_report_message(colour != LED_DARK ? LED_ON_EVENT : LED_OFF_EVENT, index, colour,
                       kSteadyRate);
  };
  const auto set_key = [&](std::uint32_t index) {
    port::printf("key_led_all...................\n");
    set(index);
  };
  for (std::uint32_t index = LED_F01; index <= LED_F21; ++index) set_key(index);
  for (const led_index index : {LED_SPEAKER, LED_HOLD, LED_TRANSFER}) set_key(index);
  set(LED_MESSAGE);
}

SHELL_ROUTINE(led_report_message);
SHELL_ROUTINE(key_led_all_modify);

}  // namespace orv
