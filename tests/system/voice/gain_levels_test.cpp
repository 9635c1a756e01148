// The call server's voice values: each gain level it sends picks a row of a conversion table, and
// that row's gains are what the telephone then holds for the volume step.
#include <array>
#include <cstdio>
#include <string>

#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::HasSubstr;

struct Gain {
  int analog;
  int digital;
};

// The conversion tables, row by row.
Gain handset_tx_ip(int row) {
  return {33 + 3 * row, 0};
}
Gain handset_tx_pstn(int row) {
  constexpr std::array<Gain, 16> kRows{{{33, 0},
                                        {36, 0},
                                        {39, 0},
                                        {42, 0},
                                        {53, -9},
                                        {57, -9},
                                        {60, -9},
                                        {63, -9},
                                        {66, -9},
                                        {69, -9},
                                        {72, -9},
                                        {75, -9},
                                        {78, -9},
                                        {81, -9},
                                        {84, -9},
                                        {84, -9}}};
  return kRows.at(static_cast<std::size_t>(row));
}
Gain handset_rx(int row) {
  constexpr std::array<int, 16> kAnalog{-58, -52, -46, -40, -34, -28, -27, -21,
                                        -15, -9,  -3,  -3,  -3,  -3,  -3,  -3};
  constexpr std::array<int, 16> kDigital{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 8, 14, 20, 24, 28};
  return {kAnalog.at(static_cast<std::size_t>(row)), kDigital.at(static_cast<std::size_t>(row))};
}
Gain speaker_tx(int row) {
  return row < 12 ? Gain{51 + 3 * row, 0} : Gain{84, 4 * (row - 11)};
}
Gain speaker_rx(int row) {
  return row < 16 ? Gain{-51 + 3 * row, 0} : Gain{-6, 4 + 3 * (row - 16)};
}
int handset_tone(int row) {
  constexpr std::array<int, 9> kLoud{3277, 4125, 5193, 6538, 8231, 10362, 13045, 16422, 20675};
  return row < 7 ? 2920 : kLoud.at(static_cast<std::size_t>(row - 7));
}
int speaker_tone(int row) {
  constexpr std::array<int, 8> kLoud{3093, 3471, 3894, 4370, 4903, 5501, 6538, 7770};
  return row < 16 ? 2920 : kLoud.at(static_cast<std::size_t>(row - 16));
}

// Which row a level picks.
int handset_tx_row(int level) {
  return level < 16 ? 0 : level < 48 ? (level - 16) / 2 : 15;
}
/// Handset receive, and speaker transmit.
int row_from_14(int level) {
  return level < 14 ? 0 : level < 46 ? (level - 14) / 2 : 15;
}
int speaker_rx_row(int level) {
  return level < 48 ? level / 2 : 23;
}

/// The levels of one message, for each volume step.
struct Levels {
  std::array<std::uint8_t, 8> handset_tx;
  std::array<std::uint8_t, 8> handset_rx;
  std::array<std::uint8_t, 8> speaker_tx;
  std::array<std::uint8_t, 16> speaker_rx;
};

lab::Order voice_values(const Levels& levels) {
  constexpr std::uint8_t kVoiceValues = 71;
  lab::Octets payload;
  const auto add = [&](const auto& list) {
    payload.insert(payload.end(), list.begin(), list.end());
  };
  add(levels.handset_tx);
  add(levels.handset_rx);
  payload.insert(payload.end(), {2, 0, 0});  // 20 ms frames, no jitter, no type of service
  payload.insert(payload.end(), 8, 0xFF);    // the ring volumes stay
  payload.insert(payload.end(), 7, 0);
  add(levels.speaker_tx);
  add(levels.speaker_rx);
  return {lab::kNormal, kVoiceValues, payload};
}

/// What the shell shows of the gains that `levels` set, with the far end an IP phone or not.
std::string shown_table(const Levels& levels, bool ip_phone) {
  // Only the first eight speaker steps take a tone level from the message.
  constexpr std::array<int, 8> kLaterSpeakerTones{3093, 3471, 3894, 4370, 4903, 5501, 6538, 7770};
  std::string table = "================================================================\n";
  for (std::size_t step = 0; step < 16; ++step) {
    const Gain spk_rx = speaker_rx(speaker_rx_row(levels.speaker_rx.at(step)));
    std::array<char, 100> line{};
    if (step < 8) {
      const int tx_row = handset_tx_row(levels.handset_tx.at(step));
      const Gain hs_tx = ip_phone ? handset_tx_ip(tx_row) : handset_tx_pstn(tx_row);
      const int hs_rx_row = row_from_14(levels.handset_rx.at(step));
      const Gain hs_rx = handset_rx(hs_rx_row);
      const Gain spk_tx = speaker_tx(row_from_14(levels.speaker_tx.at(step)));
      std::snprintf(line.data(), line.size(),
                    "(%03d,%03d)  (%03d,%03d)  (%03d,%03d)  (%03d,%03d)   (%05d)    (%05d)\n",
                    hs_rx.analog, hs_rx.digital, hs_tx.analog, hs_tx.digital, spk_rx.analog,
                    spk_rx.digital, spk_tx.analog, spk_tx.digital, handset_tone(hs_rx_row),
                    speaker_tone(speaker_rx_row(levels.speaker_rx.at(step))));
    } else {
      std::snprintf(line.data(), line.size(),
                    "                      (%03d,%03d)                         (%05d)\n",
                    spk_rx.analog, spk_rx.digital, kLaterSpeakerTones.at(step - 8));
    }
    table += line.data();
  }
  return table;
}

using VoiceValues = Registered;

TEST_F(VoiceValues, EachLevelPicksItsRowOfEveryConversionTable) {
  const Levels cases[] = {
      // The first rows, a row a step.
      {{16, 18, 20, 22, 24, 26, 28, 30},
       {14, 16, 18, 20, 22, 24, 26, 28},
       {14, 16, 18, 20, 22, 24, 26, 28},
       {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},
      // The later rows.
      {{32, 34, 36, 38, 40, 42, 44, 46},
       {30, 32, 34, 36, 38, 40, 42, 44},
       {30, 32, 34, 36, 38, 40, 42, 44},
       {32, 34, 36, 38, 40, 42, 44, 46, 31, 33, 35, 37, 39, 41, 43, 45}},
      // Odd levels share the row below; levels beyond either end take the end rows.
      {{0, 15, 17, 47, 48, 255, 16, 45},
       {0, 13, 15, 45, 46, 255, 14, 43},
       {1, 13, 15, 45, 46, 255, 14, 43},
       {1, 47, 48, 255, 3, 29, 46, 47, 0, 1, 48, 200, 5, 7, 9, 11}},
      // The speaker's middle rows at the steps that also take their tone level from them.
      {{16, 18, 20, 22, 24, 26, 28, 30},
       {14, 16, 18, 20, 22, 24, 26, 28},
       {14, 16, 18, 20, 22, 24, 26, 28},
       {16, 18, 20, 22, 24, 26, 28, 30, 0, 2, 4, 6, 8, 10, 12, 14}},
  };
  for (const Levels& levels : cases) {
    order(voice_values(levels));
    for (const bool ip_phone : {false, true}) {
      EXPECT_THAT(phone().shell(ip_phone ? "show_gain_table 1" : "show_gain_table 0"),
                  HasSubstr(shown_table(levels, ip_phone)))
          << "handset tx " << testing::PrintToString(levels.handset_tx) << ", speaker rx "
          << testing::PrintToString(levels.speaker_rx);
    }
  }
}

// What the DSP is given for each step of the speaker's volume, after the levels of the first case.
TEST_F(VoiceValues, TheDspTakesTheSpeakerRowOfEachVolumeStep) {
  const Levels levels{{16, 18, 20, 22, 24, 26, 28, 30},
                      {14, 16, 18, 20, 22, 24, 26, 28},
                      {14, 16, 18, 20, 22, 24, 26, 28},
                      {0, 2, 4, 6, 8, 10, 12, 14, 32, 34, 36, 38, 40, 42, 44, 46}};
  order(voice_values(levels));
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  phone().press("SPEAKER");
  lab.run(500ms);
  for (std::uint8_t step = 0; step < 16; ++step) {
    order(lab::order::volume(lab::order::kSpeakerVolume, step));
    phone().history().console.clear();
    phone().shell(R"(dbgcmd "dsp show gain")");
    lab.run(100ms);
    const Gain expected = speaker_rx(speaker_rx_row(levels.speaker_rx.at(step)));
    EXPECT_THAT(phone().console(),
                HasSubstr("RX_ANALOG_GAIN      = " + std::to_string(expected.analog) + "\r\n"))
        << "step " << int{step};
    EXPECT_THAT(phone().console(),
                HasSubstr("AER_RX_DIGITAL_GAIN = " + std::to_string(expected.digital) + "\r\n"))
        << "step " << int{step};
  }
}

}  // namespace
}  // namespace tests
