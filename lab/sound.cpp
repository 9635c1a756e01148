// Makes, stores and measures sound.
#include "lab/sound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <stdexcept>
#include <utility>

namespace lab {
namespace {

// Samples a second, as the sound library and the frequency formulas want it.
constexpr int kRate = Sound::kSamplesPerMs * 1000;
constexpr double kFullScale = 32767;
constexpr double kTurn = 2 * std::numbers::pi;
constexpr Time kShortestGap{20};

using SoundFile = std::unique_ptr<SNDFILE, decltype(&sf_close)>;

// The pointer closes the file on every way out. When opening fails there is no handle, so the
// error is asked for with null.
SoundFile open(const std::filesystem::path& wav, int mode, SF_INFO& format) {
  SoundFile file(sf_open(wav.c_str(), mode, &format), sf_close);
  if (!file) throw std::runtime_error(wav.string() + ": " + sf_strerror(nullptr));
  return file;
}

double to_amplitude(double level) {
  // Twenty decibels are a factor of ten: a level of -20 gives 3276.7.
  return kFullScale * std::pow(10, level / 20);
}

double to_level(double amplitude) {
  // The logarithm of zero is minus infinity, so silence is handled apart, and very faint sound is
  // raised to the same floor.
  return amplitude > 0 ? std::max(20 * std::log10(amplitude / kFullScale), Sound::kFloor)
                       : Sound::kFloor;
}

/// A Hann window, which keeps a loud frequency out of the measurement of its neighbours.
std::vector<double> windowed(std::span<const std::int16_t> samples) {
  std::vector<double> shaped;
  for (const std::int16_t sample : samples) {
    const double position = static_cast<double>(shaped.size()) / samples.size();
    // The weight runs from 0 to 2 and averages 1, so the window leaves a steady tone's measured
    // amplitude as it was. `shaped.size()` is the index of the current sample.
    shaped.push_back(sample * (1 - std::cos(kTurn * position)));
  }
  return shaped;
}

/// Goertzel's algorithm.
double amplitude_at(const std::vector<double>& signal, double hertz) {
  if (signal.empty()) return 0;
  const double factor = 2 * std::cos(kTurn * hertz / kRate);
  double last = 0;
  double before = 0;
  for (const double sample : signal) {
    // The new value is worked out from the old `last` and `before` first; then `last` takes it,
    // and `before` gets the old `last`.
    before = std::exchange(last, sample + factor * last - before);
  }
  const double power = last * last + before * before - factor * last * before;
  // A sine of amplitude A over N samples sums to A * N / 2, hence the factor and the division.
  // Rounding can push the power just below zero, which the root would not bear.
  return 2 * std::sqrt(std::max(power, 0.0)) / signal.size();
}

}  // namespace

Sound Sound::tone(double hertz, double level, Time length) {
  std::vector<std::int16_t> samples(length.count() * kSamplesPerMs);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double phase = kTurn * hertz * static_cast<double>(i) / kRate;
    // The level must not be above 0, or the peaks would not fit 16 bits.
    samples[i] = static_cast<std::int16_t>(std::lround(to_amplitude(level) * std::sin(phase)));
  }
  return Sound(std::move(samples));
}

Sound Sound::read(const std::filesystem::path& wav) {
  SF_INFO format{};
  const SoundFile file = open(wav, SFM_READ, format);
  // Every conversion between samples and time relies on this rate and on a single channel.
  if (format.samplerate != kRate || format.channels != 1) {
    throw std::runtime_error(wav.string() + ": not 8 kHz mono");
  }
  std::vector<std::int16_t> samples(format.frames);
  // Fewer samples may be read than the header promised; the surplus zeros are cut off.
  samples.resize(sf_read_short(file.get(), samples.data(), format.frames));
  return Sound(std::move(samples));
}

void Sound::write(const std::filesystem::path& wav) const {
  SF_INFO format{.samplerate = kRate, .channels = 1, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_16};
  const SoundFile file = open(wav, SFM_WRITE, format);
  const sf_count_t count = std::ssize(samples_);
  if (sf_write_short(file.get(), samples_.data(), count) != count) {
    throw std::runtime_error(wav.string() + ": " + sf_strerror(file.get()));
  }
}

Sound Sound::between(Time from, Time to) const {
  // `to` may equal the length, and equal times give an empty sound.
  if (from < Time(0) || from > to || to > length()) {
    throw std::out_of_range("the sound ends at " + std::to_string(length().count()) + " ms");
  }
  // The end is excluded: 10 to 30 ms takes samples 80 to 239.
  return Sound({samples_.begin() + from.count() * kSamplesPerMs,
                samples_.begin() + to.count() * kSamplesPerMs});
}

double Sound::level() const {
  double energy = 0;
  for (const double sample : samples_) energy += sample * sample;
  // The mean square of a sine is half its squared amplitude, so the factor 2 puts a full-scale
  // sine at 0 dB.
  return to_level(samples_.empty() ? 0 : std::sqrt(2 * energy / samples_.size()));
}

double Sound::level_at(double hertz) const {
  return to_level(amplitude_at(windowed(samples_), hertz));
}

int Sound::frequency() const {
  const std::vector<double> signal = windowed(samples_);
  int strongest = 0;
  double greatest = 0;
  // Both passes share `strongest` and `greatest`, so the second can only improve on the first. In
  // silence no amplitude exceeds 0, and the result stays 0.
  const auto search = [&](int from, int to, int step) {
    for (int hertz = std::max(from, 1); hertz < to; hertz += step) {
      const double amplitude = amplitude_at(signal, hertz);
      if (amplitude <= greatest) continue;
      greatest = amplitude;
      strongest = hertz;
    }
  };
  // A shorter sound has wider peaks, so that longer steps cannot miss one.
  const int step = std::max<int>(1, 500 / std::max<int>(length().count(), 1));
  // The coarse pass: 100 ms of sound gives steps of 5 Hz, and anything from 500 ms on gives steps
  // of 1 Hz.
  search(step, kRate / 2, step);
  // The fine pass tries each hertz around the best find: for 440 with a step of 5, from 435 to
  // 444.
  search(strongest - step, strongest + step, 1);
  return strongest;
}

std::vector<Sound::Burst> Sound::bursts(double threshold) const {
  const double loud = to_amplitude(threshold);
  std::vector<Burst> found;
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    if (std::abs(samples_[i]) <= loud) continue;
    // Rounds down to the millisecond, so samples 8 to 15 all lie at 1 ms.
    const Time at(i / kSamplesPerMs);
    // After a burst that ends at 50 ms, a loud sample at 69 extends it, and one at 70 starts
    // another.
    if (found.empty() || at - found.back().end() >= kShortestGap) found.push_back({at, {}});
    // The burst reaches to the end of the current millisecond, so even a single loud sample lasts
    // 1 ms.
    found.back().length = at + Time(1) - found.back().start;
  }
  return found;
}

}  // namespace lab
