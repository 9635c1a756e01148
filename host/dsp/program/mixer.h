// The DSP's two channels, and the way of the samples between them, the microphone and the earpiece.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/dsp/program/stream.h"
#include "host/dsp/program/tone_player.h"
#include "host/kernel/simulation.h"

namespace host::dsp {

/// In half decibels.
struct Gains {
  std::int16_t tx_digital = 0;
  std::int16_t rx_digital = 0;
  std::int16_t tx_analog = 0;
  std::int16_t rx_analog = 0;
  std::int16_t aer_tx_digital = 0;
  std::int16_t aer_rx_digital = 0;
};

struct Channel {
  enum class State : std::uint8_t { closed, idle, voice, dtmf };

  State state = State::closed;
  /// What the next commit changes to.
  std::optional<State> requested;
  std::optional<Source> source;
  std::optional<Profile> profile;
  Gains gains;
  /// Whether the microphone reaches the network, and the network the earpiece.
  bool sends = true;
  bool receives = true;
  TonePlayer tones;
  Statistics counts;
  /// In the voice state only.
  std::unique_ptr<Stream> stream;
};

/// Samples are made only when they are due and something depends on them: every 10 ms in a call or
/// for a sound card, and otherwise not until `catch_up`. Silence costs nothing.
class Mixer {
 public:
  explicit Mixer(Sound& sound) : sound_(sound) {}

  std::array<Channel, 2> channels;
  /// Which microphone and which earpiece are connected.
  std::uint16_t connectivity = 0;
  /// The voice codec's register: two attenuations of three bits.
  std::uint32_t sidetone = 0x3F;

  /// Brings the sound up to `now()`. Call it before changing any of the above, and `resume` after.
  void catch_up();
  void resume();

  /// The handset's microphone in its earpiece, in half decibels; nothing when it is off.
  [[nodiscard]] std::optional<int> sidetone_gain() const;

 private:
  [[nodiscard]] bool has_call() const;
  [[nodiscard]] bool has_tone() const;
  [[nodiscard]] bool has_sidetone() const;
  [[nodiscard]] float microphone_gain(const Channel& channel) const;
  void render(std::size_t count);
  void render_channel(Channel& channel, std::span<const Sample> microphone, std::span<float> ear);

  Sound& sound_;
  Position position_ = position_now();
  Alarm frame_end_{[this] {
    catch_up();
    resume();
  }};
};

}  // namespace host::dsp
