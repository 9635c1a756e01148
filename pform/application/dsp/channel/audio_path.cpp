// Turns a choice of handset, speaker or common listen, and its volume steps, into DSP commands.
#include "pform/application/dsp/channel/audio_path.h"

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/api/message.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/channel/gain_tables.h"
#include "pform/application/dsp/loader/host_port.h"
#include "pform/bsp/config_record.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

// The connectivity word says which microphones and loudspeakers are wired to the channels.
constexpr std::uint32_t kHandsetWiring = 0x1101;
constexpr std::uint32_t kListenWiring = 0x4501;
constexpr std::uint32_t kSecondRingWiring = 0x4101;
constexpr std::uint32_t kSpeakerWiring = 0x4400;
constexpr std::uint32_t kSpeakerMicrophone = 0x0004;

constexpr int kHandsetCodecWord = 0x0A00;
constexpr int kSpeakerCodecWord = 0x0822;

enum AgcMode : std::uint8_t { kAgcFixed = 0, kAgcAdaptive = 2 };
constexpr int kAgcSaturationThreshold = 32500;
constexpr int kAgcSaturationHangover = 20;

constexpr int kAllFourGains = 15;
constexpr int kEqualizerMask = 3;
constexpr unsigned kLoudestRingStep = 7;

struct PathGains {
  dsp_ec_gains echo;
  int extra_tx;
  int extra_rx;
};

/// The last word of the speaker path, which the microphone switch edits.
std::uint32_t current_connectivity = 0;
bool steps_initialised = false;
/// Only the shell reads it: each path has its own gain-control mode.
bool agc_option = true;

bool far_end_is_ip_phone() {
  return main_mcb.mcb_far_end_device == 1;
}

PathGains handset_gains(const app_channel_rec& record) {
  const bool ip = far_end_is_ip_phone();
  const auto rx = [&](const GainTable8& table) { return row_or_last(table, record.hs_rx_vol); };
  const auto tx = [&](const GainTable8& table) { return row_or_last(table, record.tx_vol); };
  return {{.tx_analog_gain = tx(ip ? dHandSet_AnalogTx_Gain_T : aHandSet_AnalogTx_Gain_T),
           .rx_analog_gain = rx(HandSet_AnalogRx_Gain_T),
           .rx_dg = rx(HandSet_Aer_rx_d_Gain_T),
           .tx_dg = tx(ip ? dHandSet_Aer_tx_d_Gain_T : aHandSet_Aer_tx_d_Gain_T),
           .nlp_clip = rx(HandSet_Aer_nlp_clipp_T),
           .nlp_clt = rx(HandSet_Aer_nlp_clt_T),
           .rx_linear_thresh = rx(HandSet_Aer_rx_thresh_T)},
          HandSet_tx_dg,
          HandSet_rx_dg};
}

PathGains speaker_gains(const app_channel_rec& record) {
  const auto rx = [&](const GainTable16& table) { return row_or_last(table, record.spk_rx_vol); };
  const auto tx = [&](const GainTable8& table) { return row_or_last(table, record.tx_vol); };
  return {{.tx_analog_gain = tx(Speaker_AnalogTx_Gain_T),
           .rx_analog_gain = rx(Speaker_AnalogRx_Gain_T),
           .rx_dg = rx(Speaker_Aer_rx_d_Gain_T),
           .tx_dg = tx(Speaker_Aer_tx_d_Gain_T),
           .nlp_clip = rx(Speaker_Aer_nlp_clipp_T),
           .nlp_clt = rx(Speaker_Aer_nlp_clt_T),
           .rx_linear_thresh = rx(Speaker_Aer_rx_thresh_T)},
          Speaker_tx_dg,
          Speaker_rx_dg};
}

/// A volume change has two steps beyond the speaker's table, which open the amplifier further.
PathGains speaker_volume_gains(const app_channel_rec& record) {
  PathGains gains = speaker_gains(record);
  if (record.spk_rx_vol == 16) gains.echo.rx_analog_gain = -3;
  if (record.spk_rx_vol == 17) gains.echo.rx_analog_gain = 0;
  port::printf("speaker_rx_volume = %d, actual_ring_vol = %d, rxgain = %d\n", record.spk_rx_vol,
               row_or_last(actual_ring_vol, record.ring_vol), gains.echo.rx_analog_gain);
  return gains;
}

void send_gains(int channel, const PathGains& gains) {
  dsp_gain_ctrl(channel, kAllFourGains, gains.extra_tx, gains.extra_rx, gains.echo.tx_analog_gain,
                gains.echo.rx_analog_gain);
}

std::uint32_t connectivity_for(bool speaker, bool listen) {
  if (listen) return multi_ring_on ? kSecondRingWiring : kListenWiring;
  if (!speaker) return kHandsetWiring;
  return main_mcb.mcb_mute ? kSpeakerWiring : kSpeakerWiring | kSpeakerMicrophone;
}

void initialise_steps_once(app_channel_rec& record) {
  if (std::exchange(steps_initialised, true)) return;
  record.ring_vol = record.hs_rx_vol = record.ring_freq = record.side_vol = 4;
  record.key_vol = record.tx_vol = record.off_ring_vol = 4;
  record.spk_rx_vol = 7;
  set_opp_device(0);
}

void configure_echo_and_agc(int channel, AudioPath path, const PathGains& gains) {
  const bool speaker = path == AUDIO_PATH_SPEAKER;
  const char* const name = speaker ? "HF" : "HS";
  Xspy(dspapi_spy_key(), SPY_EVENT, "%s - %s NLP", name, "Active");
  Xspy(dspapi_spy_key(), SPY_EVENT, "%s - %s AER", name, "Active");
  dsp_ec_config(channel, 0, path, gains.echo);

  const AgcMode agc = speaker ? kAgcAdaptive : kAgcFixed;
  dsp_agc_control(channel, agc, kAgcSaturationThreshold, kAgcSaturationHangover);
  gw_config_record.agc = agc;
  Xspy(dspapi_spy_key(), SPY_EVENT, "%s - Active AGC(%s)", name, speaker ? "Adaptive" : "Fixed");
}

void reconfigure(int channel, const char* name, AudioPath path, bool listen) {
  Xspy(dspapi_spy_key(), SPY_EVENT, "DSP(%d): reconfig %s", channel, name);
  app_phone_control(channel, path, listen);
}

void set_volume_all(std::uint8_t ring, std::uint8_t hs, std::uint8_t spk, std::uint8_t ring_freq,
                    std::uint8_t side, std::uint8_t key, std::uint8_t tx, std::uint8_t off_ring) {
  app_channel_rec& record = channel_record(0);
  record.ring_vol = ring;
  record.hs_rx_vol = hs;
  record.spk_rx_vol = spk;
  record.ring_freq = ring_freq;
  record.side_vol = side;
  record.key_vol = key;
  record.tx_vol = tx;
  record.off_ring_vol = off_ring;
}

void set_agc_enable() {
  agc_option = true;
  port::printf("\n## Automatic gain control enable...\n");
}

void set_agc_disable() {
  agc_option = false;
  port::printf("\n## Automatic gain contro disable...\n");
}

void show_agc() {
  port::printf("\n# AGC=%s\n==============\n", agc_option ? "Enable" : "Disable");
}

}  // namespace

void app_phone_control(int channel, AudioPath path, bool listen) {
  app_channel_rec& record = channel_record(channel);
  const bool speaker = path == AUDIO_PATH_SPEAKER;
  const AudioDevice handset = listen ? AudioDevice::handset_listen : AudioDevice::handset;
  record.audio_device = speaker ? AudioDevice::speaker : handset;
  initialise_steps_once(record);
  if (record.state == ChannelState::CLOSE) return;

  const PathGains gains = speaker ? speaker_gains(record) : handset_gains(record);
  const std::uint32_t connectivity = connectivity_for(speaker, listen);
  if (speaker) {
    current_connectivity = connectivity;
  } else {
    port::printf(far_end_is_ip_phone() ? "OPP_DEVICE_IPP.. tx gain\n"
                                       : "OPP_DEVICE_PSTN.. tx gain\n");
  }

  dsp_ipp_mode_control(channel, kDspPathChangeStart);
  sidetone_enable(speaker ? 0 : record.side_vol, 0);
  configure_echo_and_agc(channel, path, gains);
  dsp_analog_codec_config(channel, connectivity, speaker ? kSpeakerCodecWord : kHandsetCodecWord);
  send_gains(channel, gains);
  dsp_equalizer_config2(channel, kEqualizerMask);
  dsp_ipp_mode_control(channel, kDspPathChangeEnd);
}

void app_handset_reconfig(int channel) {
  reconfigure(channel, "HANDSET", AUDIO_PATH_HANDSET, false);
}

void app_speaker_reconfig(int channel) {
  reconfigure(channel, "SPEAKER", AUDIO_PATH_SPEAKER, false);
}

void app_speaker_listen(int channel) {
  reconfigure(channel, "COMMON", AUDIO_PATH_SPEAKER, true);
}

void app_phone_control2(int channel, AudioPath path) {
  app_channel_rec& record = channel_record(channel);
  const bool speaker = path == AUDIO_PATH_SPEAKER;
  record.audio_device = speaker ? AudioDevice::speaker : AudioDevice::handset;
  if (record.state == ChannelState::CLOSE) return;

  const PathGains gains = speaker ? speaker_volume_gains(record) : handset_gains(record);
  dsp_ipp_mode_control(channel, kDspPathChangeStart);
  dsp_ec_config2(channel, gains.echo);
  send_gains(channel, gains);
  dsp_ipp_mode_control(channel, kDspPathChangeEnd);
}

void app_mic_reconfig(int channel, bool on) {
  const std::uint32_t connectivity =
      on ? current_connectivity | kSpeakerMicrophone : current_connectivity & ~kSpeakerMicrophone;
  port::printf("connectivity = 0x%x, current_connectivity = 0x%x\n", connectivity,
               current_connectivity);
  dsp_analog_codec_config(channel, connectivity, kSpeakerCodecWord);
  current_connectivity = connectivity;
}

void dsp_volume_control(int channel, AudioPath path, int level) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "KP: ## dsp_volume_control ##");
  const bool speaker = path == AUDIO_PATH_SPEAKER;
  port::printf("hook_status = %d, spk = %d, level = %d\n", main_mcb.mcb_hook_off,
               main_mcb.mcb_speaker, level);
  app_channel_rec& record = channel_record(channel);
  (speaker ? record.spk_rx_vol : record.hs_rx_vol) = level;
  if (speaker && main_mcb.mcb_hook_off) {
    port::printf("app_speaker_listen!!!\n");
    app_speaker_listen(channel);
  } else {
    app_phone_control2(channel, path);
  }
}

void dsp_volume_headset_ring_control(int channel, int level) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "KP: ## dsp_volume_headset_ring_control ##");
  channel_record(channel).spk_rx_vol = level;
  app_speaker_reconfig(0);
}

void ring_volume_control(int channel, unsigned step) {
  if (step <= kLoudestRingStep) channel_record(channel).ring_vol = step;
}

void offhook_ring_volume_control(int channel, unsigned step) {
  if (step <= kLoudestRingStep) channel_record(channel).off_ring_vol = step;
}

int set_opp_device(int device) {
  main_mcb.mcb_far_end_device = device == 1 ? 1 : 0;
  port::printf("########## DETECT OPPOSITE DEVICE = %s\n", far_end_is_ip_phone() ? "IPP" : "PSTN");
  return 1;
}

int set_opp_device_KP(int flag) {
  return set_opp_device(flag != 0 ? 1 : 0);
}

SHELL_ROUTINE(set_volume_all);
SHELL_ROUTINE(set_agc_enable);
SHELL_ROUTINE(set_agc_disable);
SHELL_ROUTINE(show_agc);

}  // namespace orv
