// The states of the two DSP voice channels, and the commands that change them.
#include "pform/application/dsp/channel/channel.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/api/codec_profile.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/api/message.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/channel/gain_tables.h"
#include "pform/bsp/config_record.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

using enum ChannelState;

constexpr std::array DSP_Status_str{"CLOSE", "IDLE", "DTMF", "VOICE"};

/// By codec selector.
constexpr std::array kCodecTypes{DSP_CODEC_G711_ULAW, DSP_CODEC_G723_63,   DSP_CODEC_G729A,
                                 DSP_CODEC_G711_ULAW, DSP_CODEC_G711_ALAW, DSP_CODEC_G726_32K,
                                 DSP_CODEC_G722_64K,  DSP_CODEC_ILBC,      DSP_CODEC_G711_ULAW};

constexpr int kVadOn = 2;
constexpr int kVadOff = 0;
constexpr int kDigitActions = 2;

const char* name_of(ChannelState state) {
  return row_or_last(DSP_Status_str, static_cast<std::size_t>(state));
}

/// Whether the channel may go to `wanted`, which it may from the states in `from`.
bool may_enter(int channel, ChannelState wanted, std::initializer_list<ChannelState> from,
               SpyLevel refusal_level = SPY_MINOR) {
  const ChannelState state = channel_record(channel).state;
  if (std::ranges::find(from, state) != from.end()) return true;
  Xspy(dspapi_spy_key(), refusal_level, "DSP(%d): Invalid Command( %s -> %s )", channel,
       name_of(state), name_of(wanted));
  return false;
}

void enter(int channel, ChannelState state, const char* trace) {
  Xspy(dspapi_spy_key(), SPY_EVENT, "DSP(%d): %s", channel, trace);
  channel_record(channel).state = state;
}

/// Mixes channel 0's two sides into channel 1, where a recorder can take them.
void enable_recording() {
  dsp_conf_connect(0, 0, 0, 1, 0);
  dsp_conf_connect(0, 0, 1, 1, 0);
  dsp_gain_ctrl(1, 15, 0, 0, 30, 0);
}

}  // namespace

app_channel_rec& channel_record(int channel) {
  return main_mcb.channels[std::min(static_cast<std::size_t>(channel), kVoiceChannelCount - 1)];
}

int app_open_channel(int channel, int codec_selector, int packet_time) {
  if (!may_enter(channel, IDLE, {CLOSE})) return 0;
  enter(channel, IDLE, "Open Channel");
  channel_record(channel).rfc2833_payload_type = kTelephoneEventPayloadType;
  dsp_open_channel(channel);
  dsp_encap_control(channel, kDspEncapRtp);
  dsp_tdm_config(channel);
  dsp_profile_define(channel, row_or_last(kCodecTypes, codec_selector),
                     static_cast<std::uint8_t>(packet_time), kTelephoneEventPayloadType);
  dsp_p2p_rx_stm_config(channel);
  if (channel == 0) dsp_p2p_to_pkt_config(channel, kTelephoneEventPayloadType);
  dsp_commit_state(channel);
  return 1;
}

int app_dtmf_mode(int channel) {
  if (!may_enter(channel, DTMF, {IDLE, VOICE})) return 0;
  enter(channel, DTMF, "DTMF Mode");
  dsp_dtmf_mode(channel);
  dsp_commit_state(channel);
  return 1;
}

int app_voice_mode(int channel, bool speaker) {
  if (!may_enter(channel, VOICE, {IDLE, DTMF})) return 0;
  enter(channel, VOICE, "VOICE Mode");
  app_phone_control(channel, speaker ? AUDIO_PATH_SPEAKER : AUDIO_PATH_HANDSET, false);
  dsp_voice_mode(channel);
  dsp_vp_config(channel, gw_config_record.cng);
  dsp_tx_nmu_config(channel);
  dsp_rx_nmu_config(channel);
  dsp_sid_options(channel);
  dsp_vad_config(channel, gw_config_record.vad == 1 ? kVadOn : kVadOff);
  dsp_mfdet_config(channel, 1);
  dsp_digit_actions_config(channel, kDigitActions);
  dsp_commit_state(channel);
  return 1;
}

int app_idle_mode(int channel) {
  // Every close comes through here, so a refusal is no surprise.
  if (!may_enter(channel, IDLE, {DTMF, VOICE}, SPY_EVENT)) return 0;
  enter(channel, IDLE, "Idle Mode");
  dsp_idle_mode(channel);
  return 1;
}

int app_close_channel(int channel) {
  if (!may_enter(channel, CLOSE, {IDLE, DTMF, VOICE})) return 0;
  app_idle_mode(channel);
  enter(channel, CLOSE, "Close Mode");
  dsp_close_channel(channel);
  return 1;
}

const char* app_get_dsp_status(int channel) {
  return name_of(channel_record(channel).state);
}

void app_set_dsp_status(int channel, ChannelState state) {
  channel_record(channel).state = state;
}

AudioDevice app_get_dsp_mode(int channel) {
  return channel_record(channel).audio_device;
}

void app_get_dsp_string(int channel) {
  port::printf("TCID[%d] = %s\n", channel, app_get_dsp_status(channel));
}

SHELL_ROUTINE(app_get_dsp_status);
SHELL_ROUTINE(app_get_dsp_mode);
SHELL_ROUTINE(app_get_dsp_string);
SHELL_ROUTINE(enable_recording);

}  // namespace orv
