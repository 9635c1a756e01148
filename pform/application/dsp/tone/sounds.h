// Turns table rows into tone programs and sends them. Each returns 1 when it has sent one.
//
// The tone task is the usual caller; the self test calls these directly.
#pragma once

#include <cstdint>

namespace orv {

/// `repeats` 0 plays for ever. `level` 0 takes the row's own.
int kp_gen_tone_on(int channel, unsigned tone_row, unsigned repeats, std::uint16_t level);
/// Plays one period of the cadence or, if `continuous`, the sound alone for ever.
int kp_gen_ring_on(int channel, unsigned sound_row, unsigned cadence_row, bool continuous,
                   bool call_waiting);
int kp_gen_beep_on(int channel, unsigned repeats, unsigned step);
/// Sounds until the tone is switched off. Only the KP dialect heeds the switch below.
int kp_gen_keytone_on(int channel, unsigned step);

int get_keytone_onoff();
void set_keytone_onoff(int on);

}  // namespace orv
