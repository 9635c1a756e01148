// The call server's orders about the audio path, tones, rings, volumes and lamps.
#include <algorithm>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/loader/host_port.h"
#include "pform/application/dsp/recovery.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/ui/led_task.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {

bool multi_ring_on = false;

namespace {

constexpr std::uint8_t kFirstTone = 16;
constexpr std::uint8_t kLastTone = 31;
constexpr std::uint8_t kLastRingPattern = 16;
constexpr std::uint8_t kLastRingSound = 15;
constexpr std::uint8_t kEndlessCount = 255;
constexpr std::uint8_t kSteadyRate = 7;

void note(const char* text) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "%s", text);
}

/// `format` takes "On" or "Off" for the headset.
void note_headset(const char* format) {
  Xspy(main_mcb.mcb_spy_sm, SPY_ENTER, format, main_mcb.mcb_headset ? "On" : "Off");
}

void note_hook() {
  Xspy(main_mcb.mcb_spy_sm, SPY_ENTER, "[SM]         - hook_status(%s)\n",
       main_mcb.mcb_hook_off ? "Off" : "On");
}

// The speaker and the handset

void select_speaker() {
  main_mcb.mcb_speaker = true;
  note_headset("[SM]dsp_action: SPEAKMODE. check off. HDSET(%s)");
  note_hook();
  if (main_mcb.mcb_headset) {
    port::printf("Headset mode. event 'speaker on' - common listen mode\n");
    app_speaker_listen(0);
  } else if (main_mcb.mcb_hook_off) {
    note("KP: common listen mode. (Hook Off and Speaker Mode)\n");
    app_speaker_listen(0);
  } else {
    dsp_tone_off(0);
    note("KP: normal mode. (Hook on and Speaker Mode)\n");
    app_speaker_reconfig(0);
  }
}

void recheck_speaker() {
  note_headset("[SM]dsp_action: SPEAKMODE. check on. HDSET(%s)");
  if (main_mcb.mcb_headset) return;
  dsp_tone_off(0);
  app_speaker_reconfig(0);
}

const char* headset_trace() {
  if (kp_is_hxr()) return "HXR: Handset on(Hook off). ";
  return main_mcb.mcb_hook_off ? "KP: NOP" : "KP: Handset on(Hook off). ";
}

void select_handset() {
  main_mcb.mcb_speaker = false;
  note_headset("[SM]dsp_action: HANDSET. check off. headset(%s)");
  note_hook();
  if (main_mcb.mcb_headset) {
    note(headset_trace());
  } else if (!main_mcb.mcb_hook_off) {
    return note("KP: skip mode. (Hook On and Handset Mode)");
  }
  app_handset_reconfig(0);
}

void recheck_handset() {
  note_headset("[SM]dsp_action: HANDSET. check on. headset(%s)");
  if (!main_mcb.mcb_headset) app_handset_reconfig(0);
}

void set_headset(bool on) {
  note(on ? "HDSET ON" : "HDSET OFF");
  main_mcb.mcb_headset = on;
  (on ? app_handset_reconfig : app_speaker_reconfig)(0);
}

// The microphone

void connect_microphone(bool on) {
  (on ? dsp_conf_connect : dsp_conf_disconnect)(0, 0, 0, 0, 1);
}

void set_mute(bool muted) {
  note(muted ? "MUTE ON" : "MUTE OFF");
  port::logMsg(muted ? "DSP_EVENT_MODE_MUTE_ON\n" : "DSP_EVENT_MODE_MUTE_OFF\n");
  main_mcb.mcb_mute = muted;
  connect_microphone(!muted);
  if (main_mcb.mcb_speaker) app_mic_reconfig(0, !muted);
}

void release_mute() {
  if (!std::exchange(main_mcb.mcb_mute, false) || !main_mcb.mcb_speaker) return;
  connect_microphone(true);
  app_mic_reconfig(0, true);
}

void mute_speaker_microphone() {
  if (!main_mcb.mcb_speaker || kp_is_hxr()) return;
  port::printf("SPK mode.... MIC Off !!!\n");
  main_mcb.mcb_mute = true;
  app_mic_reconfig(0, false);
}

}  // namespace

void dsp_action_api(std::uint8_t mode, std::uint8_t value) {
  switch (mode) {
    case DSP_EVENT_MODE_SPEAKER:
      return value == 0 ? select_speaker() : recheck_speaker();
    case DSP_EVENT_MODE_HANDSET:
      return value == 0 ? select_handset() : recheck_handset();
    case DSP_EVENT_MODE_MUTE_ON:
    case DSP_EVENT_MODE_MUTE_OFF:
      return set_mute(mode == DSP_EVENT_MODE_MUTE_ON);
    case DSP_EVENT_MODE_HEADSET_ON:
    case DSP_EVENT_MODE_HEADSET_OFF:
      return set_headset(mode == DSP_EVENT_MODE_HEADSET_ON);
    case DSP_EVENT_MODE_MUTE_RELEASE:
      return release_mute();
    case DSP_EVENT_MODE_SPEAKER_MIC_OFF:
      return mute_speaker_microphone();
    default:
      port::printf("Unknown dsp_action\n\n");
  }
}

void restore_mute() {
  if (main_mcb.mcb_mute) connect_microphone(false);
}

void dsp_tone_action_api(std::uint8_t tone, std::uint8_t count) {
  if (tone == 0) {
    kp_tone_off(0);
    if (kp_is_hxr()) kp_tone_off(1);
  } else if (tone >= kFirstTone && tone <= kLastTone) {
    kp_tone_on(0, tone - kFirstTone, count == kEndlessCount ? 0 : count);
  }
}

void dsp_ringtone_action_api(std::uint8_t pattern, std::uint8_t count) {
  if (pattern == 0) {
    if (multi_ring_on) kp_ring_off(1);
    kp_ring_off(0);
  } else if (pattern <= kLastRingPattern) {
    const bool second_ring = kp_is_hxr() && main_mcb.mcb_rtp_run;
    if (second_ring) {
      multi_ring_on = true;
      port::printf("multi ring generated...\n");
    }
    kp_ring_on(second_ring ? 1 : 0, pattern - 1, count);
  }
}

void dsp_beeptone_action_api(std::uint8_t repeats) {
  kp_beep_on(0, repeats);
}

void dsp_volume_action_api(std::uint8_t kind, std::uint8_t level) {
  app_channel_rec& record = channel_record(0);
  switch (kind) {
    case DSP_VOLUME_RING:
      return ring_volume_control(0, level);
    case DSP_VOLUME_OFFHOOK_RING:
      return offhook_ring_volume_control(0, level);
    case DSP_VOLUME_HANDSET:
      return dsp_volume_control(0, AUDIO_PATH_HANDSET, level);
    case DSP_VOLUME_SPEAKER:
      return dsp_volume_control(0, AUDIO_PATH_SPEAKER, level);
    case DSP_VOLUME_RING_SOUND:
      record.ring_freq = std::min(level, kLastRingSound);
      return;
    case DSP_VOLUME_SIDETONE:
      record.side_vol = level;
      return sidetone_enable(level, 0);
    case DSP_VOLUME_TRANSMIT:
      record.tx_vol = level;
      return;
    default:
      return;
  }
}

int dsp_error_action_api() {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "DSP Fatal: Can't write rtp pkt or signal to dsp");
  main_mcb.mcb_dsp_ready = false;
  dsp_restart(main_mcb.mcb_rtp_run);
  main_mcb.mcb_dsp_ready = true;
  return 1;
}

void led_action_api(std::uint32_t index, std::uint8_t colour, std::uint8_t rate) {
  if (rate > kSteadyRate) {
    port::printf("Unknown led_action\n\n");
    return;
  }
  const led_event lit = rate == kSteadyRate ? LED_ON_EVENT : LED_FLICKER_EVENT;
  led_report_message(rate == 0 ? LED_OFF_EVENT : lit, index, colour, rate);
}

SHELL_ROUTINE(dsp_action_api);
SHELL_ROUTINE(dsp_tone_action_api);
SHELL_ROUTINE(dsp_ringtone_action_api);
SHELL_ROUTINE(dsp_beeptone_action_api);
SHELL_ROUTINE(dsp_volume_action_api);
SHELL_ROUTINE(dsp_error_action_api);
SHELL_ROUTINE(led_action_api);

}  // namespace orv
