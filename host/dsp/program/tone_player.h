// Plays tone programs: up to four frequencies, switched on and off by a list of segments.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "host/dsp/program/words.h"

namespace host::dsp {

class TonePlayer {
 public:
  /// Takes the payload of a tone command. Returns false, and changes nothing, for a wrong one.
  bool load(Words payload);
  void stop();
  [[nodiscard]] bool is_playing() const { return !phrases_.empty(); }

  /// Adds the next samples to two buffers of the same size, as the program directs them.
  void render(std::span<float> telephone, std::span<float> network);

 private:
  static constexpr std::size_t kOscillators = 4;

  struct Segment {
    unsigned oscillators;  ///< A bit for each that sounds.
    std::int64_t samples;
  };

  /// Segments that are repeated together.
  struct Phrase {
    std::array<std::int32_t, kOscillators> phase_rates{};
    std::array<std::int16_t, kOscillators> levels{};
    unsigned direction = 0;
    std::vector<Segment> segments;
    /// 0 is until it is stopped, unless something waits behind it: then it is played once.
    unsigned plays = 1;
  };

  static bool parse(Words program, Phrase phrase, std::vector<Phrase>& phrases);
  float next_sample(const Phrase& phrase, unsigned oscillators);
  void next_segment();

  std::deque<Phrase> phrases_;
  std::size_t segment_ = 0;
  std::int64_t played_ = 0;
  /// They outlast a program, so that a steady tone that is started anew does not click.
  std::array<std::uint32_t, kOscillators> phases_{};
};

}  // namespace host::dsp
