// The server's orders about tones, rings, volumes and gains.
#include <algorithm>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/core/router.h"
#include "pform/application/dsp/channel/gain_tables.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/signalling/transport.h"
#include "pform/application/ui/lcd_task.h"

namespace orv {
namespace {

/// Offsets in the voice parameters. A list has one byte for each volume step.
enum VoiceField : std::size_t {
  kHandsetTransmitList = 0,
  kHandsetReceiveList = 8,
  kFrameSize = 16,
  kJitterSize = 17,
  kTos = 18,
  kRingVolumeList = 19,
  kSpeakerTransmitList = 34,
  kSpeakerReceiveList = 42,
};
constexpr std::size_t kSteps = 8;
constexpr std::uint8_t kKeepVolume = 0xFF;
constexpr int kFrameUnitMs = 10;

/// A conversion table has a row for every two levels from its lowest on.
std::size_t row_of(std::uint8_t level, int lowest) {
  return static_cast<std::size_t>(std::max(level - lowest, 0) / 2);
}

void set_gain(GainPair gain, std::int32_t& analog, std::int32_t& digital) {
  analog = gain.analog;
  digital = gain.digital;
}

void set_handset_gains(const ServerMessage& order) {
  for (std::size_t step = 0; step < kSteps; ++step) {
    const std::size_t tx = row_of(order.u8(kHandsetTransmitList + step), 16);
    set_gain(row_or_last(tbl_handset_tx_gain_conv_d, tx), dHandSet_AnalogTx_Gain_T[step],
             dHandSet_Aer_tx_d_Gain_T[step]);
    set_gain(row_or_last(tbl_handset_tx_gain_conv_a, tx), aHandSet_AnalogTx_Gain_T[step],
             aHandSet_Aer_tx_d_Gain_T[step]);

    const std::size_t rx = row_of(order.u8(kHandsetReceiveList + step), 14);
    set_gain(row_or_last(tbl_handset_rx_gain_conv, rx), HandSet_AnalogRx_Gain_T[step],
             HandSet_Aer_rx_d_Gain_T[step]);
    hs_tone_level[step] = row_or_last(tbl_hs_tone_cov, rx);
  }
}

void set_speaker_gains(const ServerMessage& order) {
  for (std::size_t step = 0; step < kSteps; ++step) {
    const std::size_t tx = row_of(order.u8(kSpeakerTransmitList + step), 14);
    set_gain(row_or_last(tbl_handsfree_tx_gain_conv, tx), Speaker_AnalogTx_Gain_T[step],
             Speaker_Aer_tx_d_Gain_T[step]);
  }
  for (std::size_t step = 0; step < Speaker_AnalogRx_Gain_T.size(); ++step) {
    const std::size_t rx = row_of(order.u8(kSpeakerReceiveList + step), 0);
    set_gain(row_or_last(tbl_handsfree_rx_gain_conv, rx), Speaker_AnalogRx_Gain_T[step],
             Speaker_Aer_rx_d_Gain_T[step]);
    if (step < kSteps) hf_tone_level[step] = row_or_last(tbl_hf_tone_cov, rx);
  }
}

void set_ring_volumes(const ServerMessage& order) {
  for (std::size_t step = 0; step < kSteps; ++step) {
    const std::uint8_t volume = order.u8(kRingVolumeList + step);
    if (volume != kKeepVolume) actual_ring_vol[step] = volume;
  }
}

void trace_kind(const char* order_name, std::uint8_t kind) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: %s", order_name);
  Xspy(kp_mcb.spy_key, SPY_ENTER, "    - kind_tone : %d", kind);
}

}  // namespace

void kp_fn_normal_dgp_tone(const ServerMessage& order) {
  cm_send_to_dsp_message(DSP_EVENT_TONE, order.u8(1), order.u8(2));
}

void kp_fn_normal_dgp_ring(const ServerMessage& order) {
  const std::uint8_t pattern = order.u8(1);
  cm_send_to_dsp_message(DSP_EVENT_RING, pattern);
  main_mcb.channels[0].ring_type = static_cast<std::uint16_t>(pattern - 1);
}

void kp_fn_normal_dgp_brng(const ServerMessage& order) {
  constexpr std::uint8_t kRingBesideCall = 14;
  constexpr std::uint8_t kPeriods = 2;
  const std::uint8_t kind = order.u8(1);
  trace_kind("normal_dgp_brng", kind);
  if (kp_is_hxr() && main_mcb.mcb_rtp_run) {
    cm_send_to_dsp_message(DSP_EVENT_RING, kRingBesideCall, std::max(kind, kPeriods));
  } else {
    kp_offhook_ring_on(0, kind, kPeriods);
  }
}

void kp_fn_normal_dgp_bton(const ServerMessage& order) {
  trace_kind("normal_dgp_bton", order.u8(1));
  cm_send_to_dsp_message(DSP_EVENT_BEEP, static_cast<std::uint8_t>(order.u8(1) + 1));
}

void kp_fn_normal_dgp_vol(const ServerMessage& order) {
  const std::uint8_t kind = order.u8(1);
  const std::uint8_t level = order.u8(2);
  cm_send_to_dsp_message(DSP_EVENT_VOLUME, kind, level);
  // A KP server draws the bar itself.
  if (kp_is_hxr() && kind != DSP_VOLUME_RING_SOUND) {
    const auto bar = static_cast<std::uint8_t>(kind << 4U | (level & 0xFU));
    cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_VOLUME, bar);
  }
}

void kp_fn_normal_dsp_value(const ServerMessage& order) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: normal_dsp_value");
  Xspy(kp_mcb.spy_key, SPY_ENTER, "    - frame_size    : %d(x10ms)", order.u8(kFrameSize));
  Xspy(kp_mcb.spy_key, SPY_ENTER, "    - jitter_size   : %d(x10ms)", order.u8(kJitterSize));
  Xspy(kp_mcb.spy_key, SPY_ENTER, "    - tos           : %d(x10ms)", order.u8(kTos));

  const int frames = std::clamp<int>(order.u8(kFrameSize), 1, UINT8_MAX / kFrameUnitMs);
  kp_mcb.frame_size = static_cast<std::uint8_t>(frames * kFrameUnitMs);
  kp_mcb.jitter_size = order.u8(kJitterSize);
  kp_set_tos(order.u8(kTos));
  set_socket_option_for_signal(kp_get_tos());
  set_ring_volumes(order);
  set_handset_gains(order);
  set_speaker_gains(order);
}

}  // namespace orv
