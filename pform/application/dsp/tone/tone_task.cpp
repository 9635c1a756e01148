// The task "TONE": its requests, its cadence timer, and the speaker volume while it rings.
#include "pform/application/dsp/tone/tone_task.h"

#include <numeric>
#include <optional>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/channel/gain_tables.h"
#include "pform/application/dsp/tone/sounds.h"
#include "pform/application/dsp/tone/tone_tables.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

enum class ToneEvent : std::uint8_t {
  timer = 0,
  tone_off = 1,
  tone_on = 2,
  ring_off = 3,
  ring_on = 4,
  beep = 5,
  key_tone = 7,
};

struct dsptone_msg {
  int channel = 0;
  ToneEvent event = ToneEvent::timer;
  bool type = false;       ///< A ring is the call-waiting one; a key tone begins.
  std::uint8_t index = 0;  ///< The tone row, the cadence row, or the number of beeps.
  std::uint8_t count = 0;  ///< The periods to play.

  [[nodiscard]] bool is_endless() const { return count == 0 || count == 255; }
};

/// Beeps and clicks have a channel of their own, so that they disturb neither a call nor a tone.
constexpr int kClickChannel = 1;
constexpr int kRingingSpeakerStep = 15;
constexpr mxp_events kQueueEvents = 3;

MessageRing<dsptone_msg, 30> ring;
mxp_queue* queue = nullptr;
mxp_timer* timer = nullptr;
const dsptone_msg tone_timer_msg;

/// The tone or ring that the timer repeats, with the periods still to play.
dsptone_msg running;
/// From the first ring until the ring is switched off: each channel's speaker step before it.
std::array<std::optional<std::uint16_t>, kVoiceChannelCount> save_volume_level;

SpyKey spy() {
  return main_mcb.mcb_spy_dsptone;
}

// The cadence timer

unsigned period_of(const dsptone_msg& sound) {
  if (sound.event == ToneEvent::tone_on) {
    const ToneRow& row = row_or_last(def_tone_table, sound.index);
    return row.on1 + row.off1 + row.on2 + row.off2;
  }
  const RingCadence& row = row_or_last(def_ring_cadence_table, sound.index);
  return std::accumulate(row.on.begin(), row.on.end(), 0U) +
         std::accumulate(row.off.begin(), row.off.end(), 0U);
}

void stop_sound(int channel) {
  if (XtmrAbort(timer) == MXP_OK) Xspy(spy(), SPY_ENTER, "DSPTONE: %s Timeout", "ToneTimer");
  dsp_tone_off(channel);
}

/// Returns false for a tone whose times are all 0, which has nothing to play.
bool start_period() {
  const unsigned period = period_of(running);
  Xspy(spy(), SPY_EVENT, "DSPTONE: timer_repeat_time(%d)", period);
  if (period == 0) return false;
  Xspy(spy(), SPY_ENTER, "DSPTONE: %s Timer run", "ToneTimer");
  XtmrStart(timer, port::ms_to_ticks(period), 0);
  return true;
}

// Playing

void play_tone() {
  const app_channel_rec& steps = channel_record(running.channel);
  kp_gen_tone_on(running.channel, running.index, 0,
                 useSpeaker == 1 ? row_or_last(hf_tone_level, steps.spk_rx_vol)
                                 : row_or_last(hs_tone_level, steps.hs_rx_vol));
}

void play_ring(bool call_waiting) {
  kp_gen_ring_on(running.channel, channel_record(0).ring_freq, running.index, false, call_waiting);
}

void begin_ring(const dsptone_msg& request) {
  multi_ring_on = request.channel != 0;
  if (auto& saved = save_volume_level[request.channel]; !saved) {
    saved = channel_record(request.channel).spk_rx_vol;
  } else if (main_mcb.mcb_hook_off && !multi_ring_on) {
    port::printf("Hook Off state: Ring is currently being generated!!!\n");
    return;
  }
  if (main_mcb.mcb_headset) {
    dsp_volume_headset_ring_control(request.channel, kRingingSpeakerStep);
  } else {
    port::printf("KPEVENT_RING_ON_TYPE, dsp_volume_control...tcid = %d\n", request.channel);
    dsp_volume_control(request.channel, AUDIO_PATH_SPEAKER, kRingingSpeakerStep);
  }
  play_ring(request.type);
}

void end_ring(int channel) {
  multi_ring_on = false;
  const auto saved = std::exchange(save_volume_level[channel], std::nullopt);
  if (!saved) return;
  port::printf("useSpeaker = %d, save_volume_level = %d\n", useSpeaker, *saved);
  if (useSpeaker == 1) {
    dsp_volume_control(channel, AUDIO_PATH_SPEAKER, *saved);
  } else {
    channel_record(channel).spk_rx_vol = *saved;
  }
  Xspy(spy(), SPY_EVENT, "[TONE]: ring off. dsp volume control reconfig to before setting.");
}

void begin_sound(const dsptone_msg& request) {
  stop_sound(request.channel);
  running = request;
  Xspy(spy(), SPY_EVENT, "DSPTONE: (START) : tone_type(%d), tone_index(%d), tone_count(%d)",
       static_cast<int>(running.event), running.index, running.count);
  if (!start_period()) return;
  if (running.event == ToneEvent::tone_on) {
    play_tone();
  } else {
    begin_ring(request);
  }
}

void end_period() {
  // An expiry that queued up behind the request that stopped or replaced its sound is void.
  mxp_timer_state state{};
  if (XtmrInquiry(timer, &state) != MXP_OK || state != mxp_timer_state::expired) return;

  Xspy(spy(), SPY_EVENT, "DSPTONE: TIMER_EVENT: tone_type(%d), tone_index(%d), tone_count(%d)",
       static_cast<int>(running.event), running.index, running.count);
  const bool is_ring = running.event == ToneEvent::ring_on;
  if (is_ring && multi_ring_on) port::printf("KPEVENT_TONE_TIMER, tcid = %d\n", running.channel);
  stop_sound(running.channel);
  if (!running.is_endless() && --running.count == 0) return;
  if (!start_period()) return;
  if (is_ring) {
    play_ring(false);
  } else {
    play_tone();
  }
}

void handle(const dsptone_msg& message) {
  switch (message.event) {
    case ToneEvent::timer:
      return end_period();
    case ToneEvent::tone_on:
    case ToneEvent::ring_on:
      return begin_sound(message);
    case ToneEvent::ring_off:
      end_ring(message.channel);
      return stop_sound(message.channel);
    case ToneEvent::tone_off:
      return stop_sound(message.channel);
    case ToneEvent::beep:
      dsp_tone_off(kClickChannel);
      kp_gen_beep_on(kClickChannel, message.index, channel_record(0).off_ring_vol);
      return;
    case ToneEvent::key_tone:
      if (message.type) {
        kp_gen_keytone_on(kClickChannel, channel_record(0).key_vol);
      } else {
        dsp_tone_off(kClickChannel);
      }
      return;
  }
}

// Requests

void dsptone_event_report(const dsptone_msg& message) {
  if (queue == nullptr) {
    Xspy(spy(), SPY_MINOR, "DSPTONE: Message Queue ID NULL !");
    return;
  }
  const RingResult result = ring.post(queue, message);
  if (result.outcome == RingResult::Outcome::refused) {
    port::printf("[%s]Queue error(rc=%d, count=%d)\n", __func__, result.rc, result.waiting);
  } else if (!result) {
    Xspy(spy(), SPY_MINOR, "DSPTONE: report: XqPost Error!");
  }
}

/// `trace` takes the channel and, if it has a place for it, `value`.
void request(const dsptone_msg& message, const char* trace, int value = 0) {
  if (static_cast<std::size_t>(message.channel) >= kVoiceChannelCount ||
      channel_record(message.channel).state == ChannelState::CLOSE) {
    Xspy(spy(), SPY_MINOR, "DSP: Invalid Tone Command(now Close Status)");
    return;
  }
  Xspy(spy(), SPY_EVENT, trace, message.channel, value);
  dsptone_event_report(message);
}

void dsptone_task(std::uintptr_t /*unused*/) {
  mxp_events events = 0;
  // The queue is made after the task, and its first message says that it is there.
  if (queue == nullptr) XevWait(kQueueEvents, MXP_WAIT_ANY, port::WAIT_FOREVER, &events);
  while (const auto message = receive_message<dsptone_msg>(queue)) handle(*message);
}

}  // namespace

void dsptone_task_create() {
  mxp_tcb* task = nullptr;
  if (const int rc = XtCreate({"TONE", 7, 8192}, dsptone_task, 0, &task); rc != MXP_OK) {
    Xspy(spy(), SPY_MINOR, "DSPTONE: Task Create Failed. rc = %d", rc);
  }
  if (const int rc = XqCreate({"TONEQ", 80, task, kQueueEvents}, &queue); rc != MXP_OK) {
    Xspy(spy(), SPY_MINOR, "DSPTONE: Queue Task Failed. rc = %d", rc);
  }
  const auto expiry = reinterpret_cast<mxp_word>(&tone_timer_msg);
  if (const int rc = XtmrCreate(0, queue, expiry, &timer); rc != MXP_OK) {
    Xspy(spy(), SPY_MINOR, "DSPTONE: Timer Failed. rc = %d", rc);
  }
}

void kp_tone_on(int channel, std::uint8_t tone_row, std::uint8_t periods) {
  request({channel, ToneEvent::tone_on, false, tone_row, periods}, "DSPAPI:TCID(%d) TONE ON = %d.",
          tone_row);
}

void kp_tone_off(int channel) {
  request({channel, ToneEvent::tone_off}, "DSPAPI:TCID(%d) TONE OFF.");
}

void kp_ring_on(int channel, std::uint8_t cadence_row, std::uint8_t periods) {
  request({channel, ToneEvent::ring_on, false, cadence_row, periods},
          "DSPAPI:TCID(%d) RING ON = %d.", cadence_row);
}

void kp_offhook_ring_on(int channel, std::uint8_t cadence_row, std::uint8_t periods) {
  request({channel, ToneEvent::ring_on, true, cadence_row, periods},
          "DSPAPI:TCID(%d) OFFHOOK RING ON = %d.", cadence_row);
}

void kp_ring_off(int channel) {
  request({channel, ToneEvent::ring_off}, "DSPAPI:TCID(%d) RING OFF.");
}

void kp_beep_on(int channel, std::uint8_t repeats) {
  request({channel, ToneEvent::beep, false, repeats}, "DSPAPI:TCID(%d) BEEP TONE ON = %d.",
          repeats);
}

void kp_tone_dtmf(int channel, bool on) {
  request({channel, ToneEvent::key_tone, on}, "DSPAPI:TCID(%d) DTMF = %d.", on ? 1 : 0);
}

SHELL_ROUTINE(kp_tone_on);
SHELL_ROUTINE(kp_tone_off);
SHELL_ROUTINE(kp_ring_on);
SHELL_ROUTINE(kp_offhook_ring_on);
SHELL_ROUTINE(kp_ring_off);
SHELL_ROUTINE(kp_beep_on);

}  // namespace orv
