// The DSP's two channels, and the way of the samples between them, the microphone and the earpiece.
#include "host/dsp/program/mixer.h"

#include <algorithm>
#include <cmath>

namespace host::dsp {
namespace {

// The bits of the connectivity word.
constexpr unsigned kHandsetMicrophone = 0x0001;
constexpr unsigned kSpeakerMicrophone = 0x0004;
constexpr unsigned kHandsetEarpiece = 0x0100;
constexpr unsigned kLoudspeaker = 0x0400;

// How faint each microphone is, in half decibels: the middle transmit step makes up for it exactly.
constexpr int kHandsetSensitivity = -57;
// In decibels this is -37.5, against -28.5 for the handset.
constexpr int kSpeakerSensitivity = -75;

using Buffer = std::array<float, kFrameSize>;

// Turns half decibels into a factor of amplitude: 0 gives 1, 40 is 20 dB and gives 10. The cap of
// 120 limits it to 1000.
float factor(int half_decibels) {
  constexpr int kMost = 120;
  return std::pow(10.0F, static_cast<float>(std::min(half_decibels, kMost)) / 40);
}

}  // namespace

void Mixer::catch_up() {
  const Position end = position_now();
  // Asked again before each piece, since a tone may have ended in the last one. A piece stops at
  // the next multiple of `kFrameSize`, so it fits the buffers of `render`.
  while (position_ < end && (has_call() || has_tone() || has_sidetone())) {
    render(std::min<std::size_t>(end - position_, kFrameSize - position_ % kFrameSize));
  }
  // With nothing to render, the position jumps over the silence.
  position_ = end;
}

void Mixer::resume() {
  if (has_call() || (sound_.is_live() && (has_tone() || has_sidetone()))) {
    constexpr Position kFrame = kFrameSize;
    // This is the boundary strictly after the position: standing exactly on one, it takes the
    // next.
    frame_end_.set_at((position_ / kFrame + 1) * kFrame * kSampleTime);
  } else {
    frame_end_.cancel();
  }
}

std::optional<int> Mixer::sidetone_gain() const {
  // From -9 dB down in steps of 3 dB. The louder of the two counts.
  constexpr int kOff = 7;
  // Two steps of three bits each, where the smaller is the louder and 7 is off. For 0x3A they are
  // 7 and 2, so the result is -30, or -15 dB.
  const int step = static_cast<int>(std::min(sidetone >> 3U & 7U, sidetone & 7U));
  return step != kOff ? std::optional(-18 - 6 * step) : std::nullopt;
}

bool Mixer::has_call() const {
  return std::ranges::any_of(channels, [](const Channel& each) { return each.stream != nullptr; });
}

bool Mixer::has_tone() const {
  return std::ranges::any_of(channels, [](const Channel& each) { return each.tones.is_playing(); });
}

bool Mixer::has_sidetone() const {
  constexpr unsigned kHandset = kHandsetMicrophone | kHandsetEarpiece;
  return (connectivity & kHandset) == kHandset && sidetone_gain() && sound_.carries_sidetone();
}

float Mixer::microphone_gain(const Channel& channel) const {
  // With both microphones connected, the sensitivity of the handset counts.
  if (!channel.sends || (connectivity & (kHandsetMicrophone | kSpeakerMicrophone)) == 0) return 0;
  const int sensitivity =
      (connectivity & kHandsetMicrophone) != 0 ? kHandsetSensitivity : kSpeakerSensitivity;
  const Gains& gains = channel.gains;
  return factor(sensitivity + gains.tx_analog + gains.tx_digital + gains.aer_tx_digital);
}

void Mixer::render(std::size_t count) {
  Frame microphone{};
  // A tone alone needs no microphone, whose samples then stay zero.
  if (has_call() || has_sidetone()) sound_.listen(position_, std::span(microphone).first(count));

  Buffer ear{};
  if (has_sidetone()) {
    const float gain = factor(sidetone_gain().value_or(0));
    for (std::size_t i = 0; i < count; ++i) ear[i] = gain * microphone[i];
  }
  for (Channel& channel : channels) {
    if (!channel.stream && !channel.tones.is_playing()) continue;
    render_channel(channel, std::span(microphone).first(count), ear);
  }
  // The channels were rendered even if nothing is connected, so tones run on and streams are still
  // served.
  if ((connectivity & (kHandsetEarpiece | kLoudspeaker)) != 0) {
    Frame played;
    std::ranges::transform(ear, played.begin(), saturate);
    sound_.play(position_, std::span(played).first(count));
  }
  // Moved last, because listening, exchanging and playing must all use the same position.
  position_ += static_cast<Position>(count);
}

void Mixer::render_channel(Channel& channel, std::span<const Sample> microphone,
                           std::span<float> ear) {
  const std::size_t count = microphone.size();
  Buffer tone{};
  Buffer outgoing{};
  Buffer incoming{};
  channel.tones.render(std::span(tone).first(count), std::span(outgoing).first(count));
  // Without a stream, the outgoing part of a tone is dropped and `incoming` stays silent.
  if (channel.stream) {
    const float gain = microphone_gain(channel);
    for (std::size_t i = 0; i < count; ++i) outgoing[i] += gain * microphone[i];
    channel.stream->exchange(position_, std::span(outgoing).first(count),
                             std::span(incoming).first(count));
  }
  // Tones join behind the digital gains: the host raises their levels itself where it raises those.
  const Gains& gains = channel.gains;
  const float digital = channel.receives ? factor(gains.rx_digital + gains.aer_rx_digital) : 0;
  const float analog = factor(gains.rx_analog);
  // Adds to what sidetone and the other channel have left there. The analog gain acts on tones
  // too.
  for (std::size_t i = 0; i < count; ++i) ear[i] += analog * (tone[i] + digital * incoming[i]);
}

}  // namespace host::dsp
