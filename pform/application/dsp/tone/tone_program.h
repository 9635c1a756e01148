// The language in which the DSP is told to play a sound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pform/application/dsp/api/commands.h"

namespace orv {

enum ToneDirection : std::uint16_t {
  TONE_TO_TELEPHONE = 0x1001,
  TONE_TO_BOTH = 0x1003,
  /// To the telephone side, once what is playing there has ended.
  TONE_FOLLOWING = 0x0001,
};

/// Up to four frequencies, and segments that each sound some of them for a time.
class ToneProgram {
 public:
  /// Bit i stands for the frequency that was added i-th.
  using Frequencies = unsigned;
  static constexpr Frequencies kSilence = 0;

  explicit ToneProgram(std::uint16_t direction) { program_.direction = direction; }

  ToneProgram& frequency(std::uint16_t hertz, std::uint16_t level);

  /// The time is rounded up to 5 ms.
  ToneProgram& segment(Frequencies sounding, unsigned milliseconds);
  /// The same, but adds nothing for a time of 0.
  ToneProgram& optional_segment(Frequencies sounding, unsigned milliseconds);

  /// Repeats the segments so far.
  ToneProgram& repeat_for_ever();
  ToneProgram& play_times(unsigned times);
  /// The word 0x2FFF + `times` that a ring's cadence gives every pair, also for no whole pass or
  /// one; what the DSP makes of those two is its own.
  ToneProgram& pass_count(unsigned times);
  ToneProgram& end();

  void send(int channel);

 private:
  ToneProgram& add(unsigned word);

  dsp_tone_program program_;
  std::size_t frequencies_ = 0;
  std::size_t words_ = 0;
};

}  // namespace orv
