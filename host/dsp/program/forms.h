// The payload that each of the host's commands must have, word by word, as the DSP's interface
// defines it. A payload of another length, or with a word that the interface does not allow, is
// refused before the command does anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/dsp/program/words.h"

namespace host::dsp {

/// The numbers of the error indication.
enum class Error : std::uint16_t {
  invalid_hardware_configuration = 0,
  invalid_message = 1,
  in_closed_state = 2,
  in_idle_state = 3,
  in_voice_state = 4,
  in_dtmf_state = 5,
  invalid_tone_message = 8,
  invalid_tone = 9,
  invalid_channel = 10,
  invalid_echo_canceller = 11,
  invalid_conference = 14,
  not_configured = 19,
  invalid_timeslot = 20,
  invalid_playout = 28,
  invalid_encapsulation = 46,
  invalid_profile = 50,
  invalid_packet_size = 70,
  invalid_tx_nmu = 117,
  invalid_rx_nmu = 118,
  invalid_plc = 119,
  not_supported = 192,
  configuration_missing = 194,
  invalid_statistics_request = 197,
  invalid_configuration = 204,
  invalid_tone_detection = 205,
  invalid_digit_actions = 206,
  invalid_tdm = 210,
};

/// Why the DSP did not carry a command out.
struct Refusal {
  Error error;
  std::string why;
};

/// What the DSP announces in its restart indication, and so accepts.
struct Abilities {
  bool sampling_16khz = false;
};

/// Nothing when `code` is a command of the interface and the payload has its form. `channel` is
/// 0 or 1, or -1 for a message that concerns no channel. Unknown codes are left to the caller.
std::optional<Refusal> check_payload(std::uint16_t code, int channel, Words payload,
                                     const Abilities& abilities);

/// The command's name in the interface, or null for an unknown code.
const char* command_name(std::uint16_t code);

}  // namespace host::dsp
