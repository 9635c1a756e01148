// The commands of the voice DSP that only a developer sends, from the shell.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "pform/application/dsp/api/message.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr DspCommand kPcmLoopbackMode{7, "pcm_loopback_mode"};
constexpr DspCommand kStatusRequest{8, "status_request"};
constexpr DspCommand kToneOn{10, "tone_on2", 25};
constexpr DspCommand kAerMuteIndication{19, "aer_mute_indication"};
constexpr DspCommand kSndLoopbackOn{36, "snd_loopback_on"};
constexpr DspCommand kSndLoopbackOff{37, "snd_loopback_off"};
constexpr DspCommand kRcvLoopbackOn{38, "rcv_loopback_on"};
constexpr DspCommand kRcvLoopbackOff{39, "rcv_loopback_off"};
constexpr DspCommand kPcmPatternDetCtrl{46, "pcm_pattern_det_ctrl"};
constexpr DspCommand kCallerIdCtrl{47, "caller_id_ctrl"};
constexpr DspCommand kPatternGenerationControl{58, "pattern_generation_control"};
constexpr DspCommand kPcmPkttrace{71, "pcm_pkttrace"};
constexpr DspCommand kAnalogCodecRegCtrl{84, "analog_codec_reg_ctrl"};
constexpr DspCommand kReqVoiceNotification{89, "req_voice_notification"};
constexpr DspCommand kSlimConfig{95, "slim_config"};
constexpr DspCommand kChannelState{2058, "channel_state", 4};
constexpr DspCommand kTransCommit{2068, "trans_commit"};
constexpr DspCommand kVqmControl{2078, "vqm_control", 3};
constexpr DspCommand kConnReq{2085, "conn_req"};
constexpr DspCommand kSecurityCtrl{2088, "security_ctrl"};
constexpr DspCommand kSecurityProf{2090, "security_prof"};
constexpr DspCommand kEqualizerHandsfree{2097, "equalizer_config(Handsfree)"};
constexpr DspCommand kEqualizerHandset{2097, "equalizer_config(Handset)"};

/// A sender whose payload is its arguments after the channel.
template <const DspCommand& kCommand, class... Words>
int plain(int channel, Words... words) {
  return kCommand.send(channel, {words...});
}

constexpr auto dsp_pcm_loopback_mode = plain<kPcmLoopbackMode, int>;
constexpr auto dsp_status_request = plain<kStatusRequest>;
constexpr auto dsp_aer_mute_indication = plain<kAerMuteIndication, int>;
constexpr auto dsp_snd_loopback_on = plain<kSndLoopbackOn>;
constexpr auto dsp_snd_loopback_off = plain<kSndLoopbackOff>;
constexpr auto dsp_rcv_loopback_on = plain<kRcvLoopbackOn>;
constexpr auto dsp_rcv_loopback_off = plain<kRcvLoopbackOff>;
constexpr auto dsp_pcm_pattern_det_ctrl = plain<kPcmPatternDetCtrl, int, int, int, int>;
constexpr auto dsp_pattern_generation_control = plain<kPatternGenerationControl, int, int>;
constexpr auto dsp_analog_codec_reg_ctrl = plain<kAnalogCodecRegCtrl, int, int, int, int>;
constexpr auto dsp_req_voice_notification = plain<kReqVoiceNotification>;
constexpr auto dsp_trans_commit = plain<kTransCommit>;
constexpr auto dsp_security_ctrl = plain<kSecurityCtrl, int>;
constexpr auto dsp_security_prof = plain<kSecurityProf>;

int dsp_tone_on3(int channel, int frequency1, int frequency2, int level1, int level2, int word1,
                 int word2, int word3, int word4, int word5, int word6) {
  return kToneOn.send(channel, {frequency1, frequency2, 0, 0, level1, level2, 0, 0, 0x1001, word1,
                                word2, word3, word4, word5, word6});
}

int dsp_pcm_pkttrace(int channel, bool flag1, bool flag2, bool flag3, bool flag4) {
  return kPcmPkttrace.send(channel, {flag1 + 2 * flag2 + 4 * flag3 + 8 * flag4});
}

int dsp_slim_config(int channel, unsigned mode) {
  return kSlimConfig.send(channel, {mode < 6 ? static_cast<int>(mode) : 0});
}

int dsp_channel_state(int channel) {
  return kChannelState.send(channel, {1});
}

int dsp_vqm_control(int channel) {
  return kVqmControl.send(channel, {3});
}

using Text = std::optional<std::string_view>;

/// What is missing or empty is not given. Refuses a number and a name of over 86 characters.
int dsp_caller_id_ctrl(int channel, Text date, Text number, Text name, int mode) {
  enum Item : std::uint8_t { kDate = 1, kNumber = 2, kName = 7 };
  constexpr std::uint8_t kDateLength = 8;
  const auto given = [](const Text& text) { return text && !text->empty(); };
  const std::string_view caller = given(name) ? *name : "unknown";
  if (number.value_or("").size() + caller.size() > 86) return kDspSendFailed;

  std::array<std::uint8_t, 110> payload{};
  base::ByteWriter out(payload);
  base::ByteWriter block_length(out.be16(1).be16(mode).be16(0).be16(0x80).reserve(2));
  const std::size_t block_start = out.size();
  out.u8(kDate).u8(kDateLength).text(given(date) ? *date : "01020304", kDateLength);
  if (given(number)) out.u8(kNumber).u8(number->size()).text(*number);
  out.u8(kName).u8(caller.size()).text(caller);
  block_length.be16(out.size() - block_start);
  return dsp_send_msg(channel, kCallerIdCtrl.code, out.written(), kCallerIdCtrl.trace_name);
}

/// An entry is three bytes. Refuses more than 16, or more than are given.
int dsp_conn_req(int channel, std::uint16_t count, std::string_view entries) {
  std::array<std::uint8_t, 2 + 3 * 16> payload{};
  base::ByteWriter out(payload);
  base::ByteReader in(base::as_bytes(entries));
  out.be16(count).bytes(in.bytes(3U * count));
  if (!in.ok() || !out.ok()) return kDspSendFailed;
  return dsp_send_msg(channel, kConnReq.code, out.written(), kConnReq.trace_name);
}

using Coefficients = std::array<int, 42>;
// clang-format off
constexpr Coefficients eq_coefs_hf = {
    16384, -32113, 15735, 0, 0, 0, 0, 0, 0,
    32767, -31227, 15735, 0, 0, 0, 0, 0, 0,
    31681, -27317, -3146, 9183, -11967, 5446, -12163, 11494, -5451,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    -1, -1, 1, 0, 3};
constexpr Coefficients eq_coefs_hs = {
    16384, -17313, 13338, 0, 0, 0, 0, 0, 0,
    32767, -31119, 15840, 0, 0, 0, 0, 0, 0,
    -5039, -6723, 16418, 811, -5504, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    -1, -5, 1, 0, 8};
// clang-format on

/// 1 is the hands-free set and 2 the handset's; any other number sends nothing.
int dsp_equalizer_config(int channel, int which) {
  if (which != 1 && which != 2) return 0;
  std::array<int, 47> words{7, 0, 1, 2, 42};
  std::ranges::copy(which == 1 ? eq_coefs_hf : eq_coefs_hs, words.begin() + 5);
  return (which == 1 ? kEqualizerHandsfree : kEqualizerHandset).send(channel, words);
}

int sends_nothing() {
  return 0;
}

}  // namespace

SHELL_ROUTINE(dsp_aer_mute_indication);
SHELL_ROUTINE(dsp_analog_codec_reg_ctrl);
SHELL_ROUTINE(dsp_caller_id_ctrl);
SHELL_ROUTINE(dsp_channel_state);
SHELL_ROUTINE(dsp_conn_req);
SHELL_ROUTINE(dsp_equalizer_config);
SHELL_ROUTINE(dsp_pattern_generation_control);
SHELL_ROUTINE(dsp_pcm_loopback_mode);
SHELL_ROUTINE(dsp_pcm_pattern_det_ctrl);
SHELL_ROUTINE(dsp_pcm_pkttrace);
SHELL_ROUTINE(dsp_rcv_loopback_off);
SHELL_ROUTINE(dsp_rcv_loopback_on);
SHELL_ROUTINE(dsp_req_voice_notification);
SHELL_ROUTINE(dsp_security_ctrl);
SHELL_ROUTINE(dsp_security_prof);
SHELL_ROUTINE(dsp_slim_config);
SHELL_ROUTINE(dsp_snd_loopback_off);
SHELL_ROUTINE(dsp_snd_loopback_on);
SHELL_ROUTINE(dsp_status_request);
SHELL_ROUTINE(dsp_tone_on3);
SHELL_ROUTINE(dsp_trans_commit);
SHELL_ROUTINE(dsp_vqm_control);

// Entry points of the DSP's interface that send nothing on this telephone.
SHELL_ROUTINE_AS(dsp_bert_mode, sends_nothing);
SHELL_ROUTINE_AS(dsp_bidir_silence_det_ctrl, sends_nothing);
SHELL_ROUTINE_AS(dsp_boot_core_control, sends_nothing);
SHELL_ROUTINE_AS(dsp_channel_rst_request, sends_nothing);
SHELL_ROUTINE_AS(dsp_dc_offset_filter_ctrl, sends_nothing);
SHELL_ROUTINE_AS(dsp_digitsig_rqst, sends_nothing);
SHELL_ROUTINE_AS(dsp_get_ecpath_coeff, sends_nothing);
SHELL_ROUTINE_AS(dsp_mem_read, sends_nothing);
SHELL_ROUTINE_AS(dsp_mem_write, sends_nothing);
SHELL_ROUTINE_AS(dsp_multiple_tone_detect_config, sends_nothing);
SHELL_ROUTINE_AS(dsp_net_encap_control, sends_nothing);
SHELL_ROUTINE_AS(dsp_security_key_ctrl, sends_nothing);
SHELL_ROUTINE_AS(dsp_send_packet, sends_nothing);
SHELL_ROUTINE_AS(dsp_sys_dbg_request, sends_nothing);

}  // namespace orv
