// An ALSA device as the microphone and the earpiece.
#pragma once

#include <memory>
#include <string>

#include "host/dsp/sound/sound.h"

struct _snd_pcm;  // NOLINT(bugprone-reserved-identifier): ALSA's own name

namespace host::dsp {

/// It never waits for the card: what the card has no room for is dropped, and what it has not yet
/// recorded is silence.
class SoundCard {
 public:
  /// Throws `std::runtime_error` unless the device can both play and record.
  explicit SoundCard(const std::string& device);

  void read(Position start, std::span<Sample> out);
  void write(Position start, std::span<const Sample> samples);

 private:
  using Pcm = std::unique_ptr<_snd_pcm, int (*)(_snd_pcm*)>;

  static Pcm open(const std::string& device, bool capture);

  Pcm playback_;
  Pcm capture_;
  /// Where each direction goes on unless there has been a pause.
  Position next_written_ = -1;
  Position next_read_ = -1;
  /// Until then the card is left to record ahead.
  Position reading_from_ = 0;
};

}  // namespace host::dsp
