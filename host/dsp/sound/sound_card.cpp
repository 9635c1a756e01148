// An ALSA device as the microphone and the earpiece.
#include "host/dsp/sound/sound_card.h"

#include <alsa/asoundlib.h>

#include <stdexcept>

namespace host::dsp {
namespace {

/// The program makes its samples in batches, which this much sound in hand smooths out.
constexpr std::size_t kCushion = 4 * kFrameSize;
constexpr std::array<Sample, kCushion> kSilence{};
constexpr unsigned kBufferMicroseconds = 120'000;

/// ALSA would print several lines of its own before the one that says what is wrong.
void keep_quiet(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                const char* /*format*/, ...) {}

/// Starts the stream afresh, with `silence` samples waiting to be played.
void restart(snd_pcm_t* pcm, std::size_t silence) {
  snd_pcm_drop(pcm);
  snd_pcm_prepare(pcm);
  if (silence != 0) snd_pcm_writei(pcm, kSilence.data(), silence);
  if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
}

bool is_broken(snd_pcm_sframes_t result) {
  return result < 0 && result != -EAGAIN;
}

}  // namespace

SoundCard::Pcm SoundCard::open(const std::string& device, bool capture) {
  snd_lib_error_set_handler(keep_quiet);
  snd_pcm_t* handle = nullptr;
  int result =
      snd_pcm_open(&handle, device.c_str(),
                   capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  Pcm pcm(handle, snd_pcm_close);
  if (result >= 0) {
    result = snd_pcm_set_params(handle, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                kSampleRate, 1, kBufferMicroseconds);
  }
  if (result < 0) {
    throw std::runtime_error("cannot " + std::string(capture ? "record from" : "play on") +
                             " the sound device " + device + ": " + snd_strerror(result));
  }
  return pcm;
}

SoundCard::SoundCard(const std::string& device)
    : playback_(open(device, false)), capture_(open(device, true)) {}

void SoundCard::read(Position start, std::span<Sample> out) {
  std::ranges::fill(out, 0);
  if (start != next_read_) {
    restart(capture_.get(), 0);
    reading_from_ = start + Position{kCushion};
  }
  next_read_ = start + std::ssize(out);
  if (start < reading_from_) return;
  if (is_broken(snd_pcm_readi(capture_.get(), out.data(), out.size()))) next_read_ = -1;
}

void SoundCard::write(Position start, std::span<const Sample> samples) {
  // After a short pause the card is still playing what came before it.
  const Position pause = start - next_written_;
  if (next_written_ < 0 || pause >= Position{kCushion}) {
    restart(playback_.get(), kCushion);
  } else if (pause > 0) {
    snd_pcm_writei(playback_.get(), kSilence.data(), pause);
  }
  const bool broken = is_broken(snd_pcm_writei(playback_.get(), samples.data(), samples.size()));
  next_written_ = broken ? -1 : start + std::ssize(samples);
}

}  // namespace host::dsp
