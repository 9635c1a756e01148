// The sub-commands of "dsp", and the loudness and harmonic tests of the shell.
#include "pform/application/dsp/dsp_command.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "pform/application/core/commands/values.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/loader/host_port.h"
#include "pform/application/dsp/tone/tone_program.h"
#include "pform/application/dsp/tone/tone_tables.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr int kChannel = 0;
constexpr int kHighestHertz = 4000;
constexpr int kSweepStep = 100;
constexpr int kAnalogGainSteps = 108;

enum Direction : int { kTelephone = 1, kNetwork = 2, kBoth = 3 };
enum GainMask : int { kTxAnalog = 4, kRxAnalog = 8, kAllGains = 15 };

constexpr const char* kUsage[] = {
    " dsp show dsp\t\t\t\n",
    " dsp show error\t\t\n",
    " dsp show rxtx\t\t\n",
    " dsp show vp\t\t\t\n",
    " dsp show levels\t\t\n",
    " dsp show ec\t\t\t\n",
    " dsp show vqm\t\t\t\n",
    " dsp show mag\t\t\t\n",
    " dsp show network\t\t\n",
    " dsp show gain\t\t\n",
    " dsp show agc\t\t\t\n",
    " dsp show reset\t\t\n",
    " dsp gain [tx_dig] [rx_dig] [tx_ana(0~108(54dB))] [rx_ana(-108(-54dB)~0)]\t\t\n",
    " dsp agc [control] [sat_threshold] [sat_hangover] \n",
    " dsp aer [tail_length] [nlp_clip] [nlp_clt][tx_dig_gain] [config_bitfield]\n",
    "         [mode_field] [rx_digital_gain] [tx_analog_gain] [rx_analog_gain] \n",
    "         [rx_noise_min] [tx_noise_min] [rx_to_tx_hangover] [tx_to_rx_hangover]\n",
    "         [rx_linear_thresh] \n",
    " dsp aerc [tail_length | nlp_clip | nlp_clt | tx_dg | config_bitfield \n",
    "          | mode_field | rx_dg | tx_analog_gain | rx_analog_gain \t    \n",
    "          | rx_noise_min | tx_noise_min | rx_to_tx_hangover | tx_to_rx_hangover\n",
    "          | rx_linear_thresh] [value]\t\t\t \t\t\t\t\t\t\n",
    " dsp tone [off|tele|net|both] [freq] [amp]\t\t\t\n",
    " dsp tonesweep [tele|net|both] [start_freq] [end_freq] [amp:-80~0[dBm]]\t\t\t\n",
    " dsp octave3  [tele|net|both] [amp:-80~0[dBm]]\t\t\n",
    " dsp octave12 [tele|net|both] [amp:-80~0[dBm]]\t\t\n",
    " dsp sidetone [on|off]\n",
};

int dsp_cmd_usage() {
  for (const char* line : kUsage) XdbgPutS(line);
  return 0;
}

/// The preferred numbers R40. Every fourth is a third of an octave from the last.
constexpr std::array Octave_Frequencies = {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180,
                                           190, 200, 212, 224, 236, 250, 265, 280, 300, 315, 335,
                                           355, 375, 400, 425, 450, 475, 500, 530, 560, 600, 630,
                                           670, 710, 750, 800, 850, 900, 950, 1000};

struct Question {
  const char* word;
  int mask;
  int selector = 0;
  int reset = 0;
};

constexpr Question kQuestions[] = {
    {"error", DSP_STATS_ERROR}, {"rxtx", DSP_STATS_RXTX},
    {"vp", DSP_STATS_VP},       {"levels", DSP_STATS_LEVELS},
    {"ec", DSP_STATS_EC},       {"vqm", DSP_STATS_VQM},
    {"mag", 0, DSP_STATS_MAG},  {"network", 0, DSP_STATS_NETWORK},
    {"reset", 0, 0, 1},
};

struct EchoField {
  const char* name;
  const char* alias = "";
};

/// In the order of `dsp_aer_parameters`.
// clang-format off
constexpr EchoField kEchoFields[] = {
    {"tail_length"}, {"nlp_clip", "aer_nlp_clip"}, {"nlp_clt", "aer_nlp_clt"},
    {"tx_dg", "aer_tx_dg"}, {"config_bitfield"}, {"mode_field"}, {"rx_dg", "aer_rx_dg"},
    {"tx_analog_gain"}, {"rx_analog_gain"}, {"rx_noise_min"}, {"tx_noise_min"},
    {"rx_to_tx_hangover"}, {"tx_to_rx_hangover"}, {"rx_linear_thresh"},
};
// clang-format on

bool is(std::string_view word, const char* expected) {
  return stricmp(word, expected) == 0;
}

int number(std::string_view word) {
  return base::leading_number(word);
}

int direction_of(std::string_view word) {
  if (is(word, "tele")) return kTelephone;
  return is(word, "net") ? kNetwork : kBoth;
}

/// The DSP takes the commands in its scope as one change.
struct PathChange {
  PathChange() { dsp_ipp_mode_control(kChannel, kDspPathChangeStart); }
  ~PathChange() { dsp_ipp_mode_control(kChannel, kDspPathChangeEnd); }
  PathChange(const PathChange&) = delete;
  PathChange& operator=(const PathChange&) = delete;
};

/// The amplitude is in tenths of a decibel. The tone lasts until it is turned off.
void dsp_tone_generate(int channel, int direction, int hertz, int amplitude) {
  constexpr int kReplacing = 0x1000;
  ToneProgram(static_cast<std::uint16_t>(kReplacing | direction))
      .frequency(static_cast<std::uint16_t>(std::clamp(hertz, 0, kHighestHertz)),
                 dimp_tdb_to_pf16(amplitude))
      .segment(1, 0)
      .send(channel);
}

void play_one_second(int direction, int hertz, int amplitude) {
  dsp_tone_generate(kChannel, direction, hertz, amplitude);
  port::taskDelay(port::ms_to_ticks(1000));
  dsp_tone_off(kChannel);
}

/// It keeps to what 8,000 samples a second can carry, so no sweep outlasts 41 s.
void sweep(int direction, int from, int to, int amplitude) {
  const int last = std::min(to, kHighestHertz);
  for (int hertz = std::max(from, 0) / kSweepStep * kSweepStep; hertz <= last;
       hertz += kSweepStep) {
    play_one_second(direction, hertz, amplitude);
  }
}

// The sub-commands. Each is given the words behind its name.

void show(dbg_args words) {
  if (is(words[0], "dsp")) {
    XdbgPutS(dsp_info_str());
    XdbgPutS("\n");
  }
  if (is(words[0], "gain")) dsp_get_gains(kChannel);
  if (is(words[0], "agc")) dsp_get_agc_dbgstat(kChannel, 1);
  for (const auto& [word, mask, selector, reset] : kQuestions) {
    if (is(words[0], word)) dsp_stats_req(kChannel, mask, selector, reset);
  }
}

void gain(dbg_args words) {
  XdbgPrintf("argc = %d\n", static_cast<int>(words.size()));
  if (words.size() < 4) return;
  dsp_gain_ctrl(kChannel, kAllGains, number(words[0]), number(words[1]), number(words[2]),
                number(words[3]));
}

void agc(dbg_args words) {
  const PathChange change;
  dsp_agc_control(kChannel, number(words[0]), number(words[1]), number(words[2]));
}

void aer(dbg_args words) {
  constexpr int kValidFields = 0x2345;
  dsp_aer_parameters parameters{};
  std::ranges::transform(words.first(parameters.size()), parameters.begin(), number);
  const PathChange change;
  dsp_aer(kChannel, kValidFields, parameters);
}

void aerc(dbg_args words) {
  const PathChange change;
  dsp_aer_parameters parameters{};
  for (std::size_t field = 0; field < parameters.size(); ++field) {
    if (!is(words[0], kEchoFields[field].name) && !is(words[0], kEchoFields[field].alias)) continue;
    parameters[field] = number(words[1]);
    dsp_aer(kChannel, 1 << field, parameters);
  }
}

void tone(dbg_args words) {
  const int direction = direction_of(words[0]);
  if (is(words[0], "off")) {
    dsp_tone_off(kChannel);
  } else if (words.size() >= 3 && (direction != kBoth || is(words[0], "both"))) {
    dsp_tone_generate(kChannel, direction, number(words[1]), number(words[2]));
  }
}

void tonesweep(dbg_args words) {
  const int from = number(words[1]);
  const int to = number(words[2]);
  const int amplitude = number(words[3]);
  if (to < from || amplitude > 0) {
    dsp_cmd_usage();
  } else {
    sweep(direction_of(words[0]), from, to, amplitude);
  }
}

template <std::size_t Stride>
void octave(dbg_args words) {
  for (std::size_t index = 0; index < Octave_Frequencies.size(); index += Stride) {
    play_one_second(direction_of(words[0]), Octave_Frequencies[index], number(words[1]));
  }
}

void sidetone(dbg_args words) {
  constexpr int kMiddleStep = 4;
  sidetone_enable(util_on_off_parse_value(words[0]) != 0 ? kMiddleStep : 0, 0);
}

struct SubCommand {
  const char* name;
  std::size_t words_needed;
  void (*run)(dbg_args words);
};

constexpr SubCommand kSubCommands[] = {
    {"show", 1, show},
    {"gain", 1, gain},
    {"agc", 3, agc},
    {"aer", std::tuple_size_v<dsp_aer_parameters>, aer},
    {"aerc", 2, aerc},
    {"tone", 1, tone},
    {"tonesweep", 4, tonesweep},
    {"octave3", 2, octave<4>},
    {"octave12", 2, octave<1>},
    {"sidetone", 1, sidetone},
};

/// Steps one analog gain through its range, for a loudness meter.
struct GainTest {
  const char* start;
  const char* step;
  const char* end;
  GainMask mask;
  int sign;
};

void step_gain(const GainTest& test) {
  port::printf("%s", test.start);
  for (int step = 0; step < kAnalogGainSteps; ++step) {
    const int value = test.sign * step;
    port::printf(test.step, value);
    dsp_gain_ctrl(kChannel, test.mask, 0, 0, test.mask == kTxAnalog ? value : 0,
                  test.mask == kRxAnalog ? value : 0);
    port::taskDelay(port::ms_to_ticks(500));
  }
  port::printf("%s", test.end);
}

void dsp_slr_test() {
  step_gain({"dsp_slr_test() - Start \n", "dsp_slr_test() - Tx gain = %d \n",
             "dsp_slr_test() - End \n", kTxAnalog, +1});
}

void dsp_rlr_test() {
  step_gain({"dsp_rlr_test() - Start \n", "dsp_rlr_test() - Rx gain = %d\n",
             "dsp_rlr_test() - End \n", kRxAnalog, -1});
}

void dsp_harmonic_test() {
  constexpr std::array kAmplitudes = {0, -30, -60};
  for (const int amplitude : kAmplitudes) sweep(kTelephone, 100, 3400, amplitude);
  for (const int amplitude : kAmplitudes) {
    for (const int hertz : {160, 200, 250, 315}) play_one_second(kTelephone, hertz, amplitude);
  }
}

}  // namespace

int dsp_cmd_proc(dbg_args argv) {
  if (argv.size() < 2) return dsp_cmd_usage();
  const dbg_args words = argv.subspan(2);
  for (const SubCommand& command : kSubCommands) {
    if (!is(argv[1], command.name)) continue;
    if (words.empty()) return dsp_cmd_usage();
    if (words.size() >= command.words_needed) command.run(words);
    return 0;
  }
  return XdbgPutS("Command not recognized\nuse 'dsp' command\n");
}

SHELL_ROUTINE(dsp_tone_generate);
SHELL_ROUTINE(dsp_slr_test);
SHELL_ROUTINE(dsp_rlr_test);
SHELL_ROUTINE(dsp_harmonic_test);

}  // namespace orv
