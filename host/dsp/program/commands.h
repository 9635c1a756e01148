// What each of the host's commands does to the DSP.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "host/dsp/program/mixer.h"
#include "host/dsp/program/words.h"

namespace host::dsp {

inline constexpr int kNoChannel = -1;

/// The numbers of the error indication.
enum class Error : std::uint16_t {
  invalid_message = 1,
  in_closed_state = 2,
  in_idle_state = 3,
  in_voice_state = 4,
  in_dtmf_state = 5,
  invalid_tone = 9,
  invalid_channel = 10,
  invalid_conference = 14,
  not_configured = 19,
  invalid_encapsulation = 46,
  invalid_profile = 50,
  invalid_packet_size = 70,
  not_supported = 192,
  configuration_missing = 194,
  invalid_statistics_request = 197,
};

/// `cause` is the code of the command that was refused.
Answer error_indication(std::uint16_t cause, Error error);

/// What has passed through the FIFOs, on all channels.
struct Traffic {
  std::uint16_t packets_for_closed_channels = 0;
  std::uint16_t bad_lengths = 0;
  std::uint16_t bad_channels = 0;
  std::uint16_t packets_dropped = 0;
  std::uint16_t messages_dropped = 0;
  std::uint16_t messages_sent = 0;
  std::uint16_t messages_taken = 0;
};

/// All that a command can reach.
struct Machine {
  Mixer mixer;
  std::function<void(int channel, const Answer&)> send;
  std::function<bool(int channel, base::Bytes packet)> send_packet;
  Traffic traffic{};
  /// Whether the hardware configuration has come.
  bool ready = false;
  /// The gain control's mode, threshold and hangover. They are reported, and have no effect.
  std::array<std::uint16_t, 3> agc{};

  /// Null for a number that is no channel.
  Channel* channel(int number) {
    return number >= 0 && number < std::ssize(mixer.channels) ? &mixer.channels[number] : nullptr;
  }
};

/// A command that is unknown, too short, or wrong for its channel's state changes nothing and is
/// answered with an error indication.
void carry_out(Machine& machine, int channel, std::uint16_t code, Words payload);

}  // namespace host::dsp
