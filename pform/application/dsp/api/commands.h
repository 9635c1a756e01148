// The commands of the voice DSP. Each takes the channel, 0 or 1, first.
//
// Any task may send one; see `dsp_send_msg` for the waiting and the result. Every value goes out
// as a 16-bit word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

// Channel states

int dsp_open_channel(int channel);
int dsp_close_channel(int channel);
int dsp_idle_mode(int channel);
/// These two take effect with the next `dsp_commit_state`.
int dsp_dtmf_mode(int channel);
int dsp_voice_mode(int channel);
int dsp_commit_state(int channel);

/// Answers the restart indication. It concerns no channel.
int dsp_hw_config(int sampling_16khz);

// The packet side

inline constexpr int kDspEncapRtp = 3;
inline constexpr int kDspEncapNone = 99;

/// Draws a new SSRC; channel 0's also goes into `orv_rtcp`.
int dsp_encap_control(int channel, int encapsulation);
int dsp_tdm_config(int channel);
int dsp_p2p_rx_stm_config(int channel);
int dsp_p2p_to_pkt_config(int channel, int event_payload_type);
/// Also turns loss concealment on. The playout settings are fixed, whatever `comfort_noise` is.
int dsp_vp_config(int channel, int comfort_noise);
int dsp_plc_config(int channel, int mode);
int dsp_tx_nmu_config(int channel);
int dsp_rx_nmu_config(int channel);
int dsp_sid_options(int channel);
int dsp_vad_config(int channel, int mode);
int dsp_mfdet_config(int channel, int on);
int dsp_digit_actions_config(int channel, int actions);

// Tones

struct dsp_tone_program {
  static constexpr std::size_t kMaxWords = 16;

  std::array<std::uint16_t, 4> frequencies{};  ///< In Hz.
  std::array<std::uint16_t, 4> levels{};       ///< Linear; 32767 is full scale.
  /// 1 the telephone side, 2 the network, 3 both. With 0x1000 the program replaces what is
  /// playing; without, it follows it.
  std::uint16_t direction = 0;
  std::array<std::uint16_t, kMaxWords> words{};
};

/// Sends the first `word_count` program words, which include the closing 0.
int dsp_tone_on2(int channel, const dsp_tone_program& program, std::size_t word_count);
int dsp_tone_off(int channel);

// The audio path

/// 1 while the last `dsp_analog_codec_config` left the handset's earpiece out of the path.
extern int useSpeaker;

inline constexpr int kDspPathChangeStart = 1;
inline constexpr int kDspPathChangeEnd = 2;

/// Brackets the commands of one change of the audio path.
int dsp_ipp_mode_control(int channel, int mode);
int dsp_analog_codec_config(int channel, int connectivity, int gain);
/// Bits 0 to 3 of `mask` say which of the four gains are given. They are in half decibels.
int dsp_gain_ctrl(int channel, int mask, int tx_digital, int rx_digital, int tx_analog,
                  int rx_analog);
int dsp_agc_control(int channel, int mode, int saturation_threshold, int saturation_hangover);
int dsp_equalizer_config2(int channel, int mask);

/// Join and part two ends in the DSP's mixer. Side 0 is a channel's telephone side and side 1 its
/// packet side, so (0, 0, 0, 0, 1) is the way from the microphone to the network.
int dsp_conf_connect(int channel, int from_channel, int from_side, int to_channel, int to_side);
int dsp_conf_disconnect(int channel, int from_channel, int from_side, int to_channel, int to_side);

/// What a volume step sets in the echo canceller.
struct dsp_ec_gains {
  int tx_analog_gain = 0;
  int rx_analog_gain = 0;
  int rx_dg = 0;
  int tx_dg = 0;
  int nlp_clip = 0;
  int nlp_clt = 0;
  int rx_linear_thresh = 0;
};

/// tail_length, nlp_clip, nlp_clt, tx_dg, config_bitfield, mode_field, rx_dg, tx_analog_gain,
/// rx_analog_gain, rx_noise_min, tx_noise_min, rx_to_tx_hangover, tx_to_rx_hangover and
/// rx_linear_thresh.
using dsp_aer_parameters = std::array<int, 14>;

/// Sets every parameter. `mode` is 0x2000 for the speaker and 0x8000 for the handset.
int dsp_ec_config(int channel, int config_bits, int mode, const dsp_ec_gains& gains);
/// Sets the gains alone, and of those not `tx_analog_gain`.
int dsp_ec_config2(int channel, const dsp_ec_gains& gains);
/// Sets parameter k when bit k of `mask` is set.
int dsp_aer(int channel, int mask, const dsp_aer_parameters& parameters);

// Questions. The answers are traced by the task that reads the DSP's indications.

enum dsp_stats_mask : int {
  DSP_STATS_ERROR = 0x0001,
  DSP_STATS_RXTX = 0x0002,  ///< Its answer sends the RTCP sender report.
  DSP_STATS_VP = 0x0004,
  DSP_STATS_LEVELS = 0x0008,
  DSP_STATS_EC = 0x0010,
  DSP_STATS_VQM = 0x1000,
};
enum dsp_stats_selector : int { DSP_STATS_MAG = 2, DSP_STATS_NETWORK = 4 };

/// With `reset` 1 the counts are cleared after the answer.
int dsp_stats_req(int channel, int mask, int selector, int reset);
int dsp_get_gains(int channel);
int dsp_get_agc_dbgstat(int channel, int selector);

}  // namespace orv
