// The microphone and the earpiece, as the DSP sees them: 8,000 samples a simulated second.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "host/kernel/simulation.h"

namespace host::dsp {

using Sample = std::int16_t;
inline constexpr int kSampleRate = 8000;
inline constexpr Time kSampleTime = std::chrono::microseconds(125);

/// The number of samples since the program started.
using Position = std::int64_t;
inline Position position_now() {
  return now() / kSampleTime;
}

/// The DSP works in frames of 10 ms.
inline constexpr std::size_t kFrameSize = 80;
using Frame = std::array<Sample, kFrameSize>;

inline Sample saturate(float value) {
  return static_cast<Sample>(std::clamp(value, -32768.0F, 32767.0F));
}

/// Positions only go forwards. The DSP passes over the times when it needs no sound and makes
/// none. This base class is a silent room in which nobody listens.
class Sound {
 public:
  virtual ~Sound() = default;

  virtual void listen(Position /*start*/, std::span<Sample> out) { std::ranges::fill(out, 0); }
  virtual void play(Position /*start*/, std::span<const Sample> /*samples*/) {}

  /// Whether samples are wanted as time passes, and not merely by the time someone looks.
  [[nodiscard]] virtual bool is_live() const { return false; }
  /// Whether the microphone can be heard in the earpiece without delay.
  [[nodiscard]] virtual bool carries_sidetone() const { return false; }
};

}  // namespace host::dsp
