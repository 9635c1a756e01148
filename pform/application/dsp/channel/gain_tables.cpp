// The gain tables' first values, and the shell's view of them.
#include "pform/application/dsp/channel/gain_tables.h"

#include "port/console.h"
#include "port/shell.h"

namespace orv {

GainTable8 HandSet_AnalogRx_Gain_T{-15, -12, -9, -6, -3, -3, -3, -3};
GainTable8 HandSet_Aer_rx_d_Gain_T{0, 0, 0, 0, 0, 4, 8, 12};
GainTable8 HandSet_Aer_nlp_clipp_T{3, 3, 3, 3, 3, 3, 5, 5};
GainTable8 HandSet_Aer_nlp_clt_T{32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767};
GainTable8 HandSet_Aer_rx_thresh_T{-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768};

GainTable8 dHandSet_AnalogTx_Gain_T{45, 48, 51, 54, 57, 60, 63, 66};
GainTable8 dHandSet_Aer_tx_d_Gain_T{};
GainTable8 aHandSet_AnalogTx_Gain_T{53, 57, 60, 63, 66, 69, 72, 75};
GainTable8 aHandSet_Aer_tx_d_Gain_T{-9, -9, -9, -9, -9, -9, -9, -9};
GainTable8 Speaker_AnalogTx_Gain_T{63, 66, 69, 72, 75, 78, 81, 84};
GainTable8 Speaker_Aer_tx_d_Gain_T{};

GainTable16 Speaker_AnalogRx_Gain_T{-27, -24, -21, -18, -15, -12, -9, -6,
                                    -6,  -6,  -6,  -6,  -6,  -6,  -6, -6};
GainTable16 Speaker_Aer_rx_d_Gain_T{0, 0, 0, 0, 0, 0, 0, 0, 4, 7, 10, 13, 16, 19, 22, 25};
GainTable16 Speaker_Aer_nlp_clipp_T{3, 3, 3, 3, 3, 3, 5, 5, 5, 7, 7, 7, 7, 7, 7, 7};
GainTable16 Speaker_Aer_nlp_clt_T{500, 500, 500, 500, 325, 325, 325, 325,
                                  300, 300, 300, 300, 300, 300, 300, 300};
GainTable16 Speaker_Aer_rx_thresh_T{16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000,
                                    16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000};

std::int32_t HandSet_tx_dg = 0;
std::int32_t HandSet_rx_dg = 0;
std::int32_t Speaker_tx_dg = 0;
std::int32_t Speaker_rx_dg = -5;

std::array<std::uint8_t, 8> actual_ring_vol{0, 1, 3, 4, 5, 6, 7, 9};
std::array<std::uint16_t, 8> hs_tone_level{2920, 3277, 4125, 5193, 6538, 8231, 10362, 13045};
std::array<std::uint16_t, 16> hf_tone_level{2920, 2920, 2920, 2920, 2920, 2920, 2920, 2920,
                                            3093, 3471, 3894, 4370, 4903, 5501, 6538, 7770};

// clang-format off
const std::array<GainPair, 16> tbl_handset_tx_gain_conv_d{{
    {33, 0}, {36, 0}, {39, 0}, {42, 0}, {45, 0}, {48, 0}, {51, 0}, {54, 0},
    {57, 0}, {60, 0}, {63, 0}, {66, 0}, {69, 0}, {72, 0}, {75, 0}, {78, 0},
}};
const std::array<GainPair, 16> tbl_handset_tx_gain_conv_a{{
    {33,  0}, {36,  0}, {39,  0}, {42,  0}, {53, -9}, {57, -9}, {60, -9}, {63, -9},
    {66, -9}, {69, -9}, {72, -9}, {75, -9}, {78, -9}, {81, -9}, {84, -9}, {84, -9},
}};
const std::array<GainPair, 16> tbl_handset_rx_gain_conv{{
    {-58, 2}, {-52, 2}, {-46, 2}, {-40, 2}, {-34,  2}, {-28,  2}, {-27,  2}, {-21,  2},
    {-15, 2}, { -9, 2}, { -3, 2}, { -3, 8}, { -3, 14}, { -3, 20}, { -3, 24}, { -3, 28},
}};
const std::array<GainPair, 16> tbl_handsfree_tx_gain_conv{{
    {51, 0}, {54, 0}, {57, 0}, {60, 0}, {63, 0}, {66, 0}, {69,  0}, {72,  0},
    {75, 0}, {78, 0}, {81, 0}, {84, 0}, {84, 4}, {84, 8}, {84, 12}, {84, 16},
}};
const std::array<GainPair, 24> tbl_handsfree_rx_gain_conv{{
    {-51, 0}, {-48, 0}, {-45,  0}, {-42,  0}, {-39,  0}, {-36,  0}, {-33,  0}, {-30,  0},
    {-27, 0}, {-24, 0}, {-21,  0}, {-18,  0}, {-15,  0}, {-12,  0}, { -9,  0}, { -6,  0},
    { -6, 4}, { -6, 7}, { -6, 10}, { -6, 13}, { -6, 16}, { -6, 19}, { -6, 22}, { -6, 25},
}};
const std::array<std::uint16_t, 16> tbl_hs_tone_cov{
    2920, 2920, 2920, 2920,  2920,  2920,  2920,  3277,
    4125, 5193, 6538, 8231, 10362, 13045, 16422, 20675,
};
const std::array<std::uint16_t, 24> tbl_hf_tone_cov{
    2920, 2920, 2920, 2920, 2920, 2920, 2920, 2920,
    2920, 2920, 2920, 2920, 2920, 2920, 2920, 2920,
    3093, 3471, 3894, 4370, 4903, 5501, 6538, 7770,
};
// clang-format on

namespace {

void show_gain_table(int ipp) {
  const GainTable8& tx_analog = ipp == 1 ? dHandSet_AnalogTx_Gain_T : aHandSet_AnalogTx_Gain_T;
  const GainTable8& tx_digital = ipp == 1 ? dHandSet_Aer_tx_d_Gain_T : aHandSet_Aer_tx_d_Gain_T;
  port::printf(
      "\n"
      "         HXR Gain Table [but KP Gain--IPP(1)]             \n"
      "HandsetRx  HandsetTx  SpeakerRx  SpeakerTx  HsToneLvl  HfToneLvl\n"
      "(ag, dg)   (ag, dg)   (ag, dg)   (ag, dg)    (level)    (level)\n"
      "================================================================\n");
  std::size_t step = 0;
  for (; step < hs_tone_level.size(); ++step) {
    port::printf("(%03d,%03d)  (%03d,%03d)  (%03d,%03d)  (%03d,%03d)   (%05d)    (%05d)\n",
                 HandSet_AnalogRx_Gain_T[step], HandSet_Aer_rx_d_Gain_T[step], tx_analog[step],
                 tx_digital[step], Speaker_AnalogRx_Gain_T[step], Speaker_Aer_rx_d_Gain_T[step],
                 Speaker_AnalogTx_Gain_T[step], Speaker_Aer_tx_d_Gain_T[step], hs_tone_level[step],
                 hf_tone_level[step]);
  }
  for (; step < hf_tone_level.size(); ++step) {
    port::printf("                      (%03d,%03d)                         (%05d)\n",
                 Speaker_AnalogRx_Gain_T[step], Speaker_Aer_rx_d_Gain_T[step], hf_tone_level[step]);
  }
}

SHELL_ROUTINE(show_gain_table);
SHELL_ROUTINE_AS(set_hs_tx_dg, [](std::int32_t gain) { HandSet_tx_dg = gain; });
SHELL_ROUTINE_AS(set_hs_rx_dg, [](std::int32_t gain) { HandSet_rx_dg = gain; });
SHELL_ROUTINE_AS(set_hf_tx_dg, [](std::int32_t gain) { Speaker_tx_dg = gain; });
SHELL_ROUTINE_AS(set_hf_rx_dg, [](std::int32_t gain) { Speaker_rx_dg = gain; });

}  // namespace
}  // namespace orv
