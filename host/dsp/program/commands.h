// What each of the host's commands does to the DSP.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "host/dsp/program/forms.h"
#include "host/dsp/program/mixer.h"
#include "host/dsp/program/words.h"

namespace host::dsp {

inline constexpr int kNoChannel = -1;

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
  /// Hears of each command that breaks the interface, which the DSP answers with an error
  /// indication.
  std::function<void(const std::string&)> complain;
  Abilities abilities{};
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

/// A command that is unknown, of a form that the interface does not give it, or wrong for its
/// channel's state changes nothing and is answered with an error indication. The first two are
/// also complaints.
void carry_out(Machine& machine, int channel, std::uint16_t code, Words payload);

}  // namespace host::dsp
