// The tones, sweeps and loudness steps that a developer plays from the shell, command by command
// and second by second.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <string_view>

#include "host/program/events.h"
#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/dsp_command.h"
#include "port/shell.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/support/console_listener.h"
#include "tests/support/shell_routine.h"

namespace orv {
namespace {

using testing::ElementsAreArray;

constexpr std::uint16_t kChannel0 = 0x0801;
/// A second of tone, at 500 ticks a second.
constexpr std::uint32_t kSecond = 500;

using tests::Console;

Command command(std::uint16_t code, const Words& payload) {
  // The length counts bytes: a header of 8 and two for each payload word. A tone with its 11 words
  // is 30 bytes long.
  return {static_cast<std::uint16_t>(8 + 2 * payload.size()), kChannel0, code, payload};
}

/// The level of a tone `tenths` of a decibel loud: the nearest of the half-decibel steps from
/// -80 dB to +3 dB below it, as a fraction of 32767 at +3 dB.
std::uint16_t level(int tenths) {
  // Clamping first keeps the dividend from going negative, so the integer division always rounds
  // down: -102 gives 698 / 5 = 139, which is -10.5 dB. The limits give steps 0 and 166, and step
  // 166 is +3 dB, the full 32767.
  const int step = (std::clamp(tenths, -800, 30) + 800) / 5;
  const double decibels = -80 + step / 2.0;
  return static_cast<std::uint16_t>(std::lround(32767 * std::pow(10, (decibels - 3) / 20)));
}

/// One continuous tone, toward the telephone side (1), the network (2) or both (3).
Command tone(int direction, int hertz, int tenths) {
  // The payload has room for four frequencies and then four levels; a single tone uses the first
  // of each and leaves the others zero.
  return command(10, {static_cast<std::uint16_t>(hertz), 0, 0, 0, level(tenths), 0, 0, 0,
                      static_cast<std::uint16_t>(0x1000 + direction), 0x1100, 0});
}

// The same command ends a tone in any of the three directions.
const Command kToneOff = command(9, {0x1001});

void typed(std::initializer_list<std::string_view> words) {
  const std::vector<std::string_view> argv(words);
  dsp_cmd_proc(argv);
}

/// Calls a routine of the shell by its name, as a developer types it.
void shell(std::string_view name, const std::vector<std::int64_t>& numbers = {}) {
  tests::call_numbers(name, numbers);
}

class DeveloperTones : public CommandLog {
 protected:
  /// Each tone of `hertz` at `tenths`, a second long and then turned off.
  void expect_seconds(int direction, const std::vector<int>& hertz, int tenths,
                      const std::string& what) {
    // Builds the expected log as pairs, each tone followed by its end, so a tone left running or
    // ended twice fails the comparison.
    std::vector<Command> expected;
    for (const int each : hertz) {
      expected.push_back(tone(direction, each, tenths));
      expected.push_back(kToneOff);
    }
    // The ticks are fetched before `taken()`, which hands over the commands so that the next check
    // starts with a fresh log.
    const std::vector<std::uint32_t> at = ticks();
    const std::vector<Command> sent = taken();
    EXPECT_THAT(sent, ElementsAreArray(expected)) << what;
    // Steps over pairs: `at[k]` is the start of a tone and `at[k + 1]` its end. The pause between
    // two tones is not checked. Adding to `k` instead of subtracting from the size keeps the
    // condition right for an empty log.
    for (std::size_t k = 0; k + 1 < at.size(); k += 2) {
      EXPECT_EQ(at[k + 1] - at[k], kSecond) << what << ": tone " << k / 2;
    }
  }

  Console console_;
};

TEST_F(DeveloperTones, AToneGoesWhereItsWordSaysAtItsFrequencyAndLevel) {
  with_fifos([&] {
    // An empty `expected` means that the line must send nothing, as with a missing level or an
    // unknown direction. Levels beyond the range are sent at its limit: -2000 goes out as -800,
    // and 500 as 30.
    const struct {
      std::initializer_list<std::string_view> line;
      std::vector<Command> expected;
    } cases[] = {
        {{"dsp", "tone", "tele", "1234", "-100"}, {tone(1, 1234, -100)}},
        {{"dsp", "tone", "NET", "500", "0"}, {tone(2, 500, 0)}},
        {{"dsp", "tone", "both", "3400", "-795"}, {tone(3, 3400, -795)}},
        {{"dsp", "tone", "tele", "440", "-800"}, {tone(1, 440, -800)}},
        {{"dsp", "tone", "tele", "440", "-2000"}, {tone(1, 440, -800)}},
        {{"dsp", "tone", "tele", "440", "30"}, {tone(1, 440, 30)}},
        {{"dsp", "tone", "tele", "440", "500"}, {tone(1, 440, 30)}},
        {{"dsp", "tone", "tele", "440"}, {}},
        {{"dsp", "tone", "sideways", "440", "0"}, {}},
        {{"dsp", "tone", "OFF"}, {kToneOff}},
        {{"dsp", "show", "rxtx"}, {command(2067, {0, 2, 0})}},
        {{"dsp", "show", "vp"}, {command(2067, {0, 4, 0})}},
        {{"dsp", "show", "levels"}, {command(2067, {0, 8, 0})}},
        {{"dsp", "show", "ec"}, {command(2067, {0, 16, 0})}},
        {{"dsp", "show", "nothing"}, {}},
        {{"dsp", "agc", "2", "32500"}, {}},
        {{"dsp", "aerc", "nlp_clip"}, {}},
        {{"dsp", "aer", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}, {}},
    };
    for (const auto& [line, expected] : cases) {
      typed(line);
      // Names the case by its second and third words, so each line in the table needs at least
      // three.
      EXPECT_THAT(taken(), ElementsAreArray(expected))
          << *(line.begin() + 1) << " " << *(line.begin() + 2);
    }
  });
}

TEST_F(DeveloperTones, TheGainSubCommandCountsItsValuesAndNeedsFour) {
  with_fifos([&] {
    // The count printed covers the values after "gain". Three are too few and nothing is sent; of
    // five, the fifth is ignored.
    typed({"dsp", "gain", "1", "2", "3"});
    EXPECT_EQ(console_.take(), "argc = 3\n");
    EXPECT_THAT(taken(), testing::IsEmpty());
    typed({"dsp", "gain", "1", "2", "3", "4", "5"});
    EXPECT_EQ(console_.take(), "argc = 5\n");
    // 15 sets one mask bit for each of the four gains, which follow it in order.
    EXPECT_THAT(taken(), ElementsAreArray({command(62, {15, 1, 2, 3, 4, 0, 0, 0})}));
  });
}

TEST_F(DeveloperTones, ShowDspPrintsTheCapabilitiesOfTheLastRestart) {
  with_fifos([&] {
    // A restart indication of a DSP with the G.711 codecs.
    std::vector<std::uint8_t> restart(8 + 60);
    // The length 68 is the 8 bytes of the header and 60 of payload. Just the first payload word,
    // 0xC000, is set; the rest stays zero.
    base::ByteWriter(restart).be16(68).be16(0).be16(100).be16(0).be16(0xC000);
    dsp_recv_msg(restart);
    // Discards the commands and the text that the restart itself may cause, so that the checks
    // below see the effect of "show" alone.
    taken();
    console_.take();
    ASSERT_THAT(dsp_info_str(), testing::HasSubstr("G.711 64Kbps u-law enabled"));
    typed({"dsp", "show", "DSP"});
    EXPECT_EQ(console_.take(), std::string(dsp_info_str()) + "\n");
    // The text comes from what the restart left behind, without asking the DSP again.
    EXPECT_THAT(taken(), testing::IsEmpty());
  });
}

// The sweep takes every multiple of 100 Hz from the start's hundreds to the end's.
TEST_F(DeveloperTones, ASweepPlaysASecondAtEachHundredHertz) {
  with_fifos([&] {
    typed({"dsp", "tonesweep", "tele", "300", "500", "0"});
    expect_seconds(1, {300, 400, 500}, 0, "300 to 500");
    // Both ends are cut down to their hundreds: 350 becomes 300 and 599 becomes 500.
    typed({"dsp", "tonesweep", "net", "350", "599", "-100"});
    expect_seconds(2, {300, 400, 500}, -100, "350 to 599");
    // A direction that is neither "tele" nor "net" plays to both sides here, whereas `dsp tone`
    // sends nothing for an unknown word.
    typed({"dsp", "tonesweep", "other", "800", "800", "-300"});
    expect_seconds(3, {800}, -300, "800 alone");
    typed({"dsp", "tonesweep", "tele", "50", "200", "-100"});
    expect_seconds(1, {0, 100, 200}, -100, "from the hundred below 100");
    typed({"dsp", "tonesweep", "tele", "300", "3400", "0"});
    std::vector<int> hundreds;
    for (int hertz = 300; hertz <= 3400; hertz += 100) hundreds.push_back(hertz);
    expect_seconds(1, hundreds, 0, "300 to 3400");
    // Covers all the sweeps above: none of them may print anything.
    EXPECT_EQ(console_.take(), "");

    // An end below the start, or an amplitude above 0, gives the usage in place of tones.
    for (const auto& line :
         {std::initializer_list<std::string_view>{"dsp", "tonesweep", "tele", "500", "400", "0"},
          {"dsp", "tonesweep", "tele", "300", "3400", "1"}}) {
      typed(line);
      EXPECT_THAT(taken(), testing::IsEmpty());
      const std::string usage = console_.take();
      EXPECT_TRUE(usage.starts_with(" dsp show dsp\t\t\t\n")) << usage;
      EXPECT_TRUE(usage.ends_with(" dsp sidetone [on|off]\n")) << usage;
    }
  });
}

TEST_F(DeveloperTones, TheOctavesPlayTheThirdsAndTwelfthsOfAnOctaveFrom100To1000Hertz) {
  with_fifos([&] {
    // These are the rounded nominal frequencies, not computed ones: a third above 100 Hz would be
    // 126 and not 125. Three steps double the frequency, as twelve do in the list below.
    typed({"dsp", "octave3", "net", "-100"});
    expect_seconds(2, {100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000}, -100, "octave3");
    typed({"dsp", "octave12", "both", "-250"});
    expect_seconds(3, {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200, 212,
                       224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
                       500, 530, 560, 600, 630, 670, 710, 750, 800, 850, 900, 950, 1000},
                   -250, "octave12");
    typed({"dsp", "octave12", "tele"});
    EXPECT_THAT(taken(), testing::IsEmpty()) << "no amplitude";
  });
}

TEST_F(DeveloperTones, TheHarmonicTestSweepsTheVoiceBandAtThreeLevelsThenFourLowTones) {
  with_fifos([&] {
    shell("dsp_harmonic_test");
    // The expected log has 3 * 34 tones for the sweeps and 3 * 4 for the low ones, 114 tones or
    // 228 commands. The level is the outer loop in both parts, so a whole sweep ends before the
    // level drops.
    std::vector<Command> expected;
    for (const int tenths : {0, -30, -60}) {
      for (int hertz = 100; hertz <= 3400; hertz += 100) {
        expected.push_back(tone(1, hertz, tenths));
        expected.push_back(kToneOff);
      }
    }
    for (const int tenths : {0, -30, -60}) {
      for (const int hertz : {160, 200, 250, 315}) {
        expected.push_back(tone(1, hertz, tenths));
        expected.push_back(kToneOff);
      }
    }
    const std::vector<std::uint32_t> at = ticks();
    EXPECT_THAT(taken(), ElementsAreArray(expected));
    for (std::size_t k = 0; k + 1 < at.size(); k += 2) EXPECT_EQ(at[k + 1] - at[k], kSecond) << k;
  });
}

// Each step lasts half a second, for a loudness meter to read.
TEST_F(DeveloperTones, TheLoudnessTestsStepOneAnalogGainThroughItsRange) {
  with_fifos([&] {
    // `mask` selects the gain to change, 4 for the one printed as Tx and 8 for Rx. `sign` gives
    // the direction: Tx climbs from 0 to 107, Rx falls from 0 to -107.
    const struct {
      const char* routine;
      std::uint16_t mask;
      int sign;
      const char* start;
      const char* step;
      const char* end;
    } cases[] = {
        {"dsp_slr_test", 4, +1, "dsp_slr_test() - Start \n", "dsp_slr_test() - Tx gain = %d \n",
         "dsp_slr_test() - End \n"},
        {"dsp_rlr_test", 8, -1, "dsp_rlr_test() - Start \n", "dsp_rlr_test() - Rx gain = %d\n",
         "dsp_rlr_test() - End \n"},
    };
    for (const auto& [routine, mask, sign, start, step, end] : cases) {
      shell(routine);
      std::string printed = start;
      std::vector<Command> expected;
      for (int gain = 0; gain <= 107; ++gain) {
        std::array<char, 64> line{};
        std::snprintf(line.data(), line.size(), step, sign * gain);
        printed += line.data();
        // A negative gain travels as a 16-bit two's complement, so -107 is sent as 0xFF95.
        const auto value = static_cast<std::uint16_t>(sign * gain);
        expected.push_back(command(62, {mask, 0, 0, mask == 4 ? value : std::uint16_t{0},
                                        mask == 8 ? value : std::uint16_t{0}, 0, 0, 0}));
      }
      printed += end;
      EXPECT_EQ(console_.take(), printed) << routine;
      const std::vector<std::uint32_t> at = ticks();
      EXPECT_THAT(taken(), ElementsAreArray(expected)) << routine;
      // Each command is a step of its own with no end command between, so all neighbours are
      // compared and not pairs as for the tones.
      for (std::size_t k = 0; k + 1 < at.size(); ++k) {
        EXPECT_EQ(at[k + 1] - at[k], kSecond / 2) << routine << " step " << k;
      }
    }
  });
}

// The tone routine of the shell takes the channel, the direction, the frequency and the level.
TEST_F(DeveloperTones, TheShellsToneRoutineSendsOneContinuousTone) {
  with_fifos([&] {
    shell("dsp_tone_generate", {0, 2, 1000, -60});
    // One command is all that is expected: the routine starts the tone and does not end it. The
    // level -60 is in tenths, so -6 dB.
    EXPECT_THAT(taken(), ElementsAreArray({tone(2, 1000, -60)}));
  });
}

}  // namespace
}  // namespace orv
