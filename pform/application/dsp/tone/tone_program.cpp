// Writes the words of a tone program.
#include "pform/application/dsp/tone/tone_program.h"

namespace orv {
namespace {

constexpr unsigned kSegment = 0x1000;
constexpr unsigned kRepeat = 0x3000;
constexpr unsigned kEnd = 0x5000;

// A duration code counts units of 5 ms up to this one, and whole seconds beyond it.
constexpr unsigned kZeroSecondsCode = 0xC7;
constexpr unsigned kCodeMilliseconds = 5;

}  // namespace

ToneProgram& ToneProgram::frequency(std::uint16_t hertz, std::uint16_t level) {
  if (frequencies_ == program_.frequencies.size()) return *this;
  program_.frequencies[frequencies_] = hertz;
  program_.levels[frequencies_++] = level;
  return *this;
}

ToneProgram& ToneProgram::segment(Frequencies sounding, unsigned milliseconds) {
  const unsigned word = kSegment | sounding << 8U;
  const unsigned seconds = milliseconds / 1000;
  const unsigned rest = milliseconds % 1000;
  if (seconds != 0) add(word + kZeroSecondsCode + seconds);
  if (seconds == 0 || rest != 0) add(word + (rest + kCodeMilliseconds - 1) / kCodeMilliseconds);
  return *this;
}

ToneProgram& ToneProgram::optional_segment(Frequencies sounding, unsigned milliseconds) {
  return milliseconds == 0 ? *this : segment(sounding, milliseconds);
}

ToneProgram& ToneProgram::repeat_for_ever() {
  return add(kRepeat);
}

ToneProgram& ToneProgram::play_times(unsigned times) {
  // The word counts repeats, and its count of 0 means for ever: a single pass needs no word.
  return times <= 1 ? *this : add(kRepeat + times - 1);
}

ToneProgram& ToneProgram::pass_count(unsigned times) {
  return add(kRepeat - 1 + times);
}

ToneProgram& ToneProgram::end() {
  return add(kEnd);
}

void ToneProgram::send(int channel) {
  dsp_tone_on2(channel, program_, words_ + 1);
}

ToneProgram& ToneProgram::add(unsigned word) {
  // The last place stays free for the closing 0.
  if (words_ + 1 < program_.words.size()) program_.words[words_++] = word;
  return *this;
}

}  // namespace orv
