// Sound for a telephone's microphone, and measurements of what its earpiece played.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "lab/agenda.h"

namespace lab {

/// 8,000 samples a second. Levels are in decibels below a sine wave of full scale.
class Sound {
 public:
  static constexpr int kSamplesPerMs = 8;
  /// The level of silence.
  static constexpr double kFloor = -120;

  struct Burst {
    Time start;
    Time length;

    [[nodiscard]] Time end() const { return start + length; }
  };

  explicit Sound(std::vector<std::int16_t> samples = {}) : samples_(std::move(samples)) {}

  /// A whole number of hertz, played for whole seconds, loops without a click.
  static Sound tone(double hertz, double level, Time length = Time(1000));

  /// These two throw `std::runtime_error`. An earpiece's file is complete once its telephone is
  /// off.
  static Sound read(const std::filesystem::path& wav);
  void write(const std::filesystem::path& wav) const;

  [[nodiscard]] const std::vector<std::int16_t>& samples() const { return samples_; }
  [[nodiscard]] Time length() const { return Time(samples_.size() / kSamplesPerMs); }
  /// Throws `std::out_of_range` when the sound ends sooner, so that no gap passes for silence.
  [[nodiscard]] Sound between(Time from, Time to) const;

  [[nodiscard]] double level() const;
  /// The level of one frequency alone.
  [[nodiscard]] double level_at(double hertz) const;
  /// The strongest frequency, in whole hertz; 0 in silence.
  [[nodiscard]] int frequency() const;
  /// The stretches that are louder than `threshold`. Gaps of less than 20 ms do not end one.
  [[nodiscard]] std::vector<Burst> bursts(double threshold = -60) const;

 private:
  std::vector<std::int16_t> samples_;
};

}  // namespace lab
