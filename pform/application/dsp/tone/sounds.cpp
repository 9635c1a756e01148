// Turns table rows into tone programs.
#include "pform/application/dsp/tone/sounds.h"

#include <numeric>

#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/channel/gain_tables.h"
#include "pform/application/dsp/tone/tone_program.h"
#include "pform/application/dsp/tone/tone_tables.h"
#include "pform/application/signalling/kp_mcb.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

bool keytone_onoff = true;

ToneProgram sweep(const RingSound& sound, std::uint16_t level, ToneDirection direction) {
  ToneProgram program(direction);
  for (std::size_t i = 0; i < sound.frequency_count; ++i) {
    program.frequency(sound.frequency[i], level).segment(1U << i, sound.time[i]);
  }
  return program;
}

}  // namespace

int kp_gen_tone_on(int channel, unsigned tone_row, unsigned repeats, std::uint16_t level) {
  const ToneRow& row = row_or_last(def_tone_table, tone_row);
  if (level == 0) level = row.level;
  const ToneProgram::Frequencies sounding = (1U << row.frequency_count) - 1;

  ToneProgram program(TONE_TO_TELEPHONE);
  program.frequency(row.f1, level)
      .frequency(row.f2, level)
      .segment(sounding, row.on1)
      .optional_segment(ToneProgram::kSilence, row.off1)
      .optional_segment(sounding, row.on2)
      .optional_segment(ToneProgram::kSilence, row.off2);
  (repeats == 0 ? program.repeat_for_ever() : program.play_times(repeats)).end().send(channel);
  return 1;
}

int kp_gen_ring_on(int channel, unsigned sound_row, unsigned cadence_row, bool continuous,
                   bool call_waiting) {
  const app_channel_rec& steps = channel_record(0);
  port::printf("kp_gen_ring_on... ring_volume = %d, actual_vol = %d\n", steps.ring_vol,
               row_or_last(actual_ring_vol, steps.ring_vol));
  const RingSound& sound = row_or_last(def_ring_freq_table, sound_row);
  const std::uint16_t level =
      row_or_last(ring_level, call_waiting ? steps.off_ring_vol : steps.ring_vol);
  if (continuous) {
    sweep(sound, level, TONE_TO_TELEPHONE).repeat_for_ever().send(channel);
    return 1;
  }

  const RingCadence& cadence = row_or_last(def_ring_cadence_table, cadence_row);
  const unsigned sweep_time = std::accumulate(sound.time.begin(), sound.time.end(), 0U);
  for (std::size_t pair = 0; pair < cadence.pairs; ++pair) {
    sweep(sound, level, pair == 0 ? TONE_TO_TELEPHONE : TONE_FOLLOWING)
        .pass_count(cadence.on[pair] / sweep_time)
        .optional_segment(ToneProgram::kSilence, cadence.off[pair])
        .send(channel);
  }
  return 1;
}

int kp_gen_beep_on(int channel, unsigned repeats, unsigned step) {
  return kp_gen_tone_on(channel, kBeepRow, repeats, row_or_last(btone_level, step));
}

int kp_gen_keytone_on(int channel, unsigned step) {
  if ((!keytone_onoff && !kp_is_hxr()) || step >= keytone_level.size()) return 0;
  return kp_gen_tone_on(channel, kKeyClickRow, 0, keytone_level[step]);
}

int get_keytone_onoff() {
  return keytone_onoff ? 1 : 0;
}

void set_keytone_onoff(int on) {
  keytone_onoff = on != 0;
}

SHELL_ROUTINE(get_keytone_onoff);
SHELL_ROUTINE(set_keytone_onoff);

}  // namespace orv
