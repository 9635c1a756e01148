// The commands of the voice DSP that the telephone uses.
//
// The numbers in a payload are the DSP's interface: where they have no name, it gives them none.
#include "pform/application/dsp/api/commands.h"

#include <algorithm>
#include <numeric>

#include "pform/application/dsp/api/message.h"
#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/bsp/own_address.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/console.h"
#include "port/random.h"

namespace orv {
namespace {

constexpr DspCommand kIdleMode{5, "idle_mode"};
constexpr DspCommand kToneOff{9, "tone_off"};
constexpr DspCommand kToneOn{10, "tone_on2"};
constexpr DspCommand kConfConnect{48, "conf_connect"};
constexpr DspCommand kConfDisconnect{49, "conf_disconnect"};
constexpr DspCommand kGainControl{62, "gain_control", 8};
constexpr DspCommand kHwConfig{80, "hw_config", 28};
constexpr DspCommand kGetGains{87, "get_gains"};
constexpr DspCommand kP2pRxStmConfig{88, "p2p_rx_stm_config", 17};
constexpr DspCommand kAgcControl{1047, "agc_control"};
constexpr DspCommand kAnalogCodecConfig{1048, "analog_codec_config"};
constexpr DspCommand kIppModeStart{1049, "ipp_mode_control(START)"};
constexpr DspCommand kIppModeEnd{1049, "ipp_mode_control(END)"};
constexpr DspCommand kGetAgcDbgstat{1052, "get_agc_dbgstat"};
constexpr DspCommand kDtmfMode{2048, "dtmf_mode"};
constexpr DspCommand kVoiceMode{2050, "voice_mode"};
constexpr DspCommand kOpenChannel{2051, "open_channel"};
constexpr DspCommand kCloseChannel{2052, "close_channel"};
constexpr DspCommand kCommitState{2053, "commit_state"};
constexpr DspCommand kVpConfig{2054, "vp_config", 12};
constexpr DspCommand kVadConfig{2055, "vad_config", 8};
constexpr DspCommand kEcConfig{2056, "ec_config", 29};
constexpr DspCommand kEcConfig2{2056, "ec_config2", 29};
constexpr DspCommand kTdmConfig{2057, "tdm_config"};
constexpr DspCommand kEncapControl{2059, "encap_control", 12};
constexpr DspCommand kP2pToPktConfig{2062, "p2p_to_pkt_config", 25};
constexpr DspCommand kDigitActionsConfig{2063, "digit_actions_config"};
constexpr DspCommand kMfdetConfig{2065, "mfdet_config"};
constexpr DspCommand kStatsReq{2067, "stats_req"};
constexpr DspCommand kSidOptions{2069, "sid_options", 2};
constexpr DspCommand kTxNmuConfig{2079, "tx_nmu_config"};
constexpr DspCommand kRxNmuConfig{2080, "rx_nmu_config"};
constexpr DspCommand kPlcConfig{2081, "plc_config"};
constexpr DspCommand kEqualizerConfig2{2097, "equalizer_config2", 47};

constexpr int kHandsetEarpiece = 0x0100;
constexpr int kModeSpeaker = 0x2000;

/// The echo canceller's parameters, in the order of `dsp_aer_parameters`.
enum EcParameter : std::uint8_t {
  tail_length,
  nlp_clip,
  nlp_clt,
  tx_dg,
  config_bitfield,
  mode_field,
  rx_dg,
  tx_analog_gain,
  rx_analog_gain,
  rx_noise_min,
  tx_noise_min,
  rx_to_tx_hangover,
  tx_to_rx_hangover,
  rx_linear_thresh,
};

using EcTuning = std::array<int, 13>;
constexpr EcTuning kSpeakerTuning = {0x0FF0, 0, 1600, -70, 900, 1, 4, 10, 700, 1};
constexpr EcTuning kHandsetTuning = {0x0FF0, 0, 1600, -60, 900, 1, -11, 10, 700, 1};

dsp_aer_parameters volume_parameters(const dsp_ec_gains& gains) {
  dsp_aer_parameters parameters{};
  parameters[nlp_clip] = gains.nlp_clip;
  parameters[nlp_clt] = gains.nlp_clt;
  parameters[tx_dg] = gains.tx_dg;
  parameters[rx_dg] = gains.rx_dg;
  parameters[rx_analog_gain] = gains.rx_analog_gain;
  parameters[rx_linear_thresh] = gains.rx_linear_thresh;
  return parameters;
}

int send_ec(const DspCommand& command, int channel, int mask, const dsp_aer_parameters& parameters,
            const EcTuning& tuning = {}) {
  std::array<int, kEcConfig.words> words{2, mask};
  std::ranges::copy(tuning, std::ranges::copy(parameters, words.begin() + 2).out);
  return command.send(channel, words);
}

std::uint32_t draw_ssrc() {
  std::uint32_t ticks = 0;
  XgetTicks(&ticks);
  const base::MacAddress mac = hwu_get_mac_address();
  port::srand(std::accumulate(mac.bytes.begin(), mac.bytes.end(), ticks));
  const std::uint32_t high = port::rand() & 0xFFFF;
  return high << 16U | (port::rand() & 0xFFFF);
}

}  // namespace

int useSpeaker = 0;

int dsp_open_channel(int channel) {
  return kOpenChannel.send(channel);
}

int dsp_close_channel(int channel) {
  return kCloseChannel.send(channel);
}

int dsp_idle_mode(int channel) {
  return kIdleMode.send(channel);
}

int dsp_dtmf_mode(int channel) {
  return kDtmfMode.send(channel);
}

int dsp_voice_mode(int channel) {
  return kVoiceMode.send(channel);
}

int dsp_commit_state(int channel) {
  return kCommitState.send(channel);
}

int dsp_hw_config(int sampling_16khz) {
  return kHwConfig.send(kDspNoChannel,
                        {4, 2, 0, 5000, 0, 2, 1, 1, 0, 8, 0, 1, 0, 0, sampling_16khz, 1, 1, 5});
}

int dsp_encap_control(int channel, int encapsulation) {
  if (encapsulation == kDspEncapNone) return kEncapControl.send(channel, {1, kDspEncapNone});
  const std::uint32_t ssrc = draw_ssrc();
  if (channel == 0) orv_rtcp.ssrc = ssrc;
  const auto high = static_cast<int>(ssrc >> 16U);
  const auto low = static_cast<int>(ssrc & 0xFFFFU);
  return kEncapControl.send(channel, {0x7F, kDspEncapRtp, high, low, 0, 0, 0x80, 0, 0, 0, 0, 1});
}

int dsp_tdm_config(int channel) {
  const int slot = channel == 0 || channel == 1 ? channel + 1 : 0;
  return kTdmConfig.send(channel, {0x13, slot, slot, 0, 0, 0xFFFF});
}

int dsp_p2p_rx_stm_config(int channel) {
  return kP2pRxStmConfig.send(channel, {4, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0x100});
}

int dsp_p2p_to_pkt_config(int channel, int event_payload_type) {
  return kP2pToPktConfig.send(
      channel, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 50, 0, 0, event_payload_type});
}

int dsp_vp_config(int channel, int /*comfort_noise*/) {
  port::logMsg(" concealment on\n");
  dsp_plc_config(channel, 2);
  return kVpConfig.send(channel, {0x1F, 0, 150, 300, 2, 0, 0, 2});
}

int dsp_plc_config(int channel, int mode) {
  return kPlcConfig.send(channel, {mode});
}

int dsp_tx_nmu_config(int channel) {
  return kTxNmuConfig.send(channel, {3, 2, 5});
}

int dsp_rx_nmu_config(int channel) {
  return kRxNmuConfig.send(channel, {7, 2, 5, -73});
}

int dsp_sid_options(int channel) {
  return kSidOptions.send(channel);
}

int dsp_vad_config(int channel, int mode) {
  return kVadConfig.send(channel, {11, mode, 0x7FFF});
}

int dsp_mfdet_config(int channel, int on) {
  return kMfdetConfig.send(channel, {0xFF, 0, on != 0 ? 1 : 2, -30, 0, 5, 9, -32, 0});
}

int dsp_digit_actions_config(int channel, int actions) {
  return kDigitActionsConfig.send(channel, {actions});
}

int dsp_tone_on2(int channel, const dsp_tone_program& program, std::size_t word_count) {
  std::array<int, 9 + dsp_tone_program::kMaxWords> words{};
  auto* end = std::ranges::copy(program.frequencies, words.data()).out;
  end = std::ranges::copy(program.levels, end).out;
  *end++ = program.direction;
  end = std::copy_n(program.words.begin(), std::min(word_count, program.words.size()), end);
  return kToneOn.send(channel, std::span(words.data(), end));
}

int dsp_tone_off(int channel) {
  return kToneOff.send(channel, {0x1001});
}

int dsp_ipp_mode_control(int channel, int mode) {
  return (mode == kDspPathChangeStart ? kIppModeStart : kIppModeEnd).send(channel, {1, mode});
}

int dsp_analog_codec_config(int channel, int connectivity, int gain) {
  useSpeaker = (connectivity & kHandsetEarpiece) == 0 ? 1 : 0;
  return kAnalogCodecConfig.send(channel, {3, connectivity, gain});
}

int dsp_gain_ctrl(int channel, int mask, int tx_digital, int rx_digital, int tx_analog,
                  int rx_analog) {
  return kGainControl.send(channel, {mask, tx_digital, rx_digital, tx_analog, rx_analog});
}

int dsp_agc_control(int channel, int mode, int saturation_threshold, int saturation_hangover) {
  return kAgcControl.send(channel, {7, mode, saturation_threshold, saturation_hangover});
}

int dsp_equalizer_config2(int channel, int mask) {
  return kEqualizerConfig2.send(channel, {mask, 0, 0, 3});
}

int dsp_conf_connect(int channel, int from_channel, int from_side, int to_channel, int to_side) {
  return kConfConnect.send(channel, {from_channel, from_side, to_channel, to_side});
}

int dsp_conf_disconnect(int channel, int from_channel, int from_side, int to_channel, int to_side) {
  return kConfDisconnect.send(channel, {from_channel, from_side, to_channel, to_side});
}

int dsp_ec_config(int channel, int config_bits, int mode, const dsp_ec_gains& gains) {
  constexpr int kAllParameters = 0x3FFF;
  const bool speaker = mode == kModeSpeaker;
  dsp_aer_parameters parameters = volume_parameters(gains);
  parameters[tail_length] = speaker ? 200 : 20;
  parameters[config_bitfield] = config_bits | 0x0008;
  parameters[mode_field] = speaker ? 0x2001 : mode;
  parameters[tx_analog_gain] = gains.tx_analog_gain;
  parameters[rx_noise_min] = parameters[tx_noise_min] = 0x1504;
  parameters[rx_to_tx_hangover] = speaker ? 20 : 30;
  parameters[tx_to_rx_hangover] = 10;
  return send_ec(kEcConfig, channel, kAllParameters, parameters,
                 speaker ? kSpeakerTuning : kHandsetTuning);
}

int dsp_ec_config2(int channel, const dsp_ec_gains& gains) {
  constexpr int kVolumeParameters = 0x214E;
  return send_ec(kEcConfig2, channel, kVolumeParameters, volume_parameters(gains));
}

int dsp_aer(int channel, int mask, const dsp_aer_parameters& parameters) {
  return send_ec(kEcConfig, channel, mask, parameters);
}

int dsp_stats_req(int channel, int mask, int selector, int reset) {
  return kStatsReq.send(channel, {selector, mask, reset});
}

int dsp_get_gains(int channel) {
  return kGetGains.send(channel, {15, 0});
}

int dsp_get_agc_dbgstat(int channel, int selector) {
  return kGetAgcDbgstat.send(channel, {selector});
}

}  // namespace orv
