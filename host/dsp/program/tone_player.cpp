// Plays tone programs: up to four frequencies, switched on and off by a list of segments.
#include "host/dsp/program/tone_player.h"

#include <spandsp.h>

#include <algorithm>
#include <limits>

#include "host/dsp/sound/sound.h"

namespace host::dsp {
namespace {

// Queues tone programs as phrases and mixes them into the sound. load checks a whole payload and
// has parse turn its program into phrases before it touches the queue. render then works on the
// front phrase sample by sample, and next_segment moves through its segments and repeats and drops
// it when it is done. segment_ and played_ belong to the front phrase, so whatever removes that
// phrase must leave both at zero.
constexpr std::size_t kLevelsWord = 4;
constexpr std::size_t kDirectionWord = 8;
constexpr std::size_t kProgramWord = 9;

constexpr unsigned kToTelephone = 0x0001;
constexpr unsigned kToNetwork = 0x0002;
constexpr unsigned kReplace = 0x1000;

constexpr std::uint16_t kSegment = 0x1000;
constexpr std::uint16_t kRepeat = 0x3000;
constexpr std::uint16_t kEnd = 0x5000;
/// What a repeat count of none comes to. A ring whose burst is shorter than its sweep sends it.
constexpr std::uint16_t kNoRepeat = kRepeat - 1;

constexpr std::size_t kMostPhrases = 32;

/// Steps of 5 ms up to 995 ms, and whole seconds from there.
std::int64_t duration_in_samples(unsigned code) {
  constexpr unsigned kLastShortCode = 0xC7;
  // Code 199 is 995 ms, 200 is one second and 255 is 56 seconds.
  return code <= kLastShortCode ? code * kSampleRate / 200 : (code - kLastShortCode) * kSampleRate;
}

}  // namespace

bool TonePlayer::parse(Words program, Phrase phrase, std::vector<Phrase>& phrases) {
  const auto close_phrase = [&](unsigned plays) {
    phrase.plays = plays;
    // Phrases without segments are never queued, because render indexes the segments and
    // next_segment divides by their number.
    if (!phrase.segments.empty()) phrases.push_back(phrase);
    phrase.segments.clear();
  };
  // A segment without a duration is passed over, unless it is the whole program.
  const bool steady = program.size() == 1 || (program.size() > 1 && program[1] == 0);
  for (const std::uint16_t word : program) {
    const unsigned operand = word & 0x0FFFU;
    if (word == 0 || word == kEnd) break;
    // Must come before the tests of the upper four bits, which would refuse this word.
    if (word == kNoRepeat) {
      close_phrase(1);
    } else if (word - operand == kRepeat) {
      // The operand counts repeats after the first play: 0x3003 plays four times, while 0x3000
      // gives 0, which is endless.
      close_phrase(operand == 0 ? 0 : operand + 1);
    } else if (word - operand != kSegment) {
      return false;
    } else if (const std::int64_t samples = duration_in_samples(operand & 0xFFU); samples != 0) {
      // 0x1304 sounds oscillators 0 and 1 for 4 * 5 = 20 ms. With no oscillator bits set, the
      // segment is a pause.
      phrase.segments.push_back({operand >> 8U, samples});
    } else if (steady) {
      // In practice this never runs out, so a program queued behind it waits until a stop or a
      // replacing program.
      phrase.segments.push_back({operand >> 8U, std::numeric_limits<std::int64_t>::max()});
    }
  }
  close_phrase(1);
  return true;
}

bool TonePlayer::load(Words payload) {
  if (payload.size() <= kProgramWord) return false;
  Phrase voice{.direction = payload[kDirectionWord]};
  for (std::size_t i = 0; i < kOscillators; ++i) {
    if (payload[i] >= kSampleRate / 2) return false;
    voice.phase_rates[i] = dds_phase_rate(payload[i]);
    // An oscillator at frequency zero would stand still and add a constant offset, so it gets no
    // level.
    voice.levels[i] = payload[i] != 0 ? saturate(payload[kLevelsWord + i]) : Sample{0};
  }
  std::vector<Phrase> phrases;
  if (!parse(payload.subspan(kProgramWord), voice, phrases)) return false;
  // Comes after all checks of the payload, so a wrong program does not silence the current one.
  // The queue is then empty, and the limit below cannot refuse the replacement.
  if ((voice.direction & kReplace) != 0) stop();
  if (phrases_.size() >= kMostPhrases) return false;
  phrases_.insert(phrases_.end(), phrases.begin(), phrases.end());
  return true;
}

void TonePlayer::stop() {
  phrases_.clear();
  segment_ = 0;
  played_ = 0;
}

void TonePlayer::render(std::span<float> telephone, std::span<float> network) {
  for (std::size_t i = 0; i < telephone.size() && is_playing(); ++i) {
    // Looked up anew for each sample, because next_segment may have removed the phrase.
    const Phrase& phrase = phrases_.front();
    const Segment& segment = phrase.segments[segment_];
    const float sample = next_sample(phrase, segment.oscillators);
    if ((phrase.direction & kToTelephone) != 0) telephone[i] += sample;
    if ((phrase.direction & kToNetwork) != 0) network[i] += sample;
    if (++played_ == segment.samples) next_segment();
  }
}

float TonePlayer::next_sample(const Phrase& phrase, unsigned oscillators) {
  // Four full levels reach 131068, too much for a Sample, so the sum is left unclipped.
  int sum = 0;
  for (std::size_t i = 0; i < kOscillators; ++i) {
    // A silent oscillator is not advanced, so it resumes at the phase where it stopped.
    if ((oscillators >> i & 1U) == 0) continue;
    sum += dds_mod(&phases_[i], phrase.phase_rates[i], phrase.levels[i], 0);
  }
  return static_cast<float>(sum);
}

void TonePlayer::next_segment() {
  Phrase& phrase = phrases_.front();
  played_ = 0;
  segment_ = (segment_ + 1) % phrase.segments.size();
  if (segment_ != 0) return;
  // With plays at 2, the first pass leaves 1 and the second removes the phrase. An endless phrase
  // finishes its current pass before it yields to the next.
  if (phrase.plays == 0 ? phrases_.size() > 1 : --phrase.plays == 0) phrases_.pop_front();
}

}  // namespace host::dsp
