// The gains of each volume step. The call server and the web page rewrite them; nothing saves them.
//
// Analog gains are in half decibels. A change takes effect at the next path or volume set-up.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

/// The row for a step or an index that came from outside: beyond the table, its last row.
template <class T, std::size_t N>
constexpr const T& row_or_last(const std::array<T, N>& table, std::size_t index) {
  return table[std::min(index, N - 1)];
}

using GainTable8 = std::array<std::int32_t, 8>;
using GainTable16 = std::array<std::int32_t, 16>;

// By `hs_rx_vol`.
extern GainTable8 HandSet_AnalogRx_Gain_T;
extern GainTable8 HandSet_Aer_rx_d_Gain_T;
extern GainTable8 HandSet_Aer_nlp_clipp_T;
extern GainTable8 HandSet_Aer_nlp_clt_T;
extern GainTable8 HandSet_Aer_rx_thresh_T;

// By `tx_vol`. The far end is an IP telephone (d) or the PSTN (a).
extern GainTable8 dHandSet_AnalogTx_Gain_T;
extern GainTable8 dHandSet_Aer_tx_d_Gain_T;
extern GainTable8 aHandSet_AnalogTx_Gain_T;
extern GainTable8 aHandSet_Aer_tx_d_Gain_T;
extern GainTable8 Speaker_AnalogTx_Gain_T;
extern GainTable8 Speaker_Aer_tx_d_Gain_T;

// By `spk_rx_vol`.
extern GainTable16 Speaker_AnalogRx_Gain_T;
extern GainTable16 Speaker_Aer_rx_d_Gain_T;
extern GainTable16 Speaker_Aer_nlp_clipp_T;
extern GainTable16 Speaker_Aer_nlp_clt_T;
extern GainTable16 Speaker_Aer_rx_thresh_T;

// Digital gains that are added at every step.
extern std::int32_t HandSet_tx_dg;
extern std::int32_t HandSet_rx_dg;
extern std::int32_t Speaker_tx_dg;
extern std::int32_t Speaker_rx_dg;

extern std::array<std::uint8_t, 8> actual_ring_vol;  ///< By `ring_vol`.
extern std::array<std::uint16_t, 8> hs_tone_level;   ///< By `hs_rx_vol`.
extern std::array<std::uint16_t, 16> hf_tone_level;  ///< By `spk_rx_vol`.

// What the levels of the call server's gain message stand for.

struct GainPair {
  std::int32_t analog;
  std::int32_t digital;
};

extern const std::array<GainPair, 16> tbl_handset_tx_gain_conv_d;
extern const std::array<GainPair, 16> tbl_handset_tx_gain_conv_a;
extern const std::array<GainPair, 16> tbl_handset_rx_gain_conv;
extern const std::array<GainPair, 16> tbl_handsfree_tx_gain_conv;
extern const std::array<GainPair, 24> tbl_handsfree_rx_gain_conv;
extern const std::array<std::uint16_t, 16> tbl_hs_tone_cov;
extern const std::array<std::uint16_t, 24> tbl_hf_tone_cov;

}  // namespace orv
