// The task "TONE", which plays one timed sound at a time and repeats its cadence.
//
// Any task may make a request; none waits. One is dropped when its channel is closed or the queue
// is full. `periods` of 0 or 255 play until the sound is switched off.
#pragma once

#include <cstdint>

namespace orv {

/// Called once, by the start-up.
void dsptone_task_create();

void kp_tone_on(int channel, std::uint8_t tone_row, std::uint8_t periods);
void kp_tone_off(int channel);

void kp_ring_on(int channel, std::uint8_t cadence_row, std::uint8_t periods);
/// The call-waiting ring.
void kp_offhook_ring_on(int channel, std::uint8_t cadence_row, std::uint8_t periods);
void kp_ring_off(int channel);

void kp_beep_on(int channel, std::uint8_t repeats);
/// Starts or ends the key click.
void kp_tone_dtmf(int channel, bool on);

}  // namespace orv
