// The language of the control socket: requests in, replies and events out.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "host/kernel/simulation.h"
#include "host/program/device.h"

namespace host::protocol {

struct Run {
  std::chrono::milliseconds duration;
  /// Any event ends the run, not only a frame.
  bool until_event = false;
  /// The reply also says when the telephone will next do anything.
  bool peek = false;
};
struct Key {
  std::string name;
  bool down;
};
struct Hook {
  bool lifted;
};
struct Link {
  EthernetPort port;
  bool up;
};
struct Frame {
  EthernetPort port;
  std::vector<std::uint8_t> bytes;
};
struct Console {
  std::string text;
};
struct Power {
  BootKey hold;
};
struct Quit {};

using Request = std::variant<Run, Key, Hook, Link, Frame, Console, Power, Fault, Quit>;

/// Why a request is not carried out.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Throws `Refusal` for anything but one whole, well-formed request.
Request parse_request(std::string_view line);

// Each of these is a whole line, stamped with `now()`.

std::string ok_reply(std::optional<Time> next_activity = std::nullopt);
std::string error_reply(std::string_view why);
std::string console_event(std::string_view text);
std::string frame_event(EthernetPort port, base::Bytes frame);
std::string lcd_event(std::span<const std::string> lines);
std::string lamp_event(std::string_view name, int colour);
std::string reset_event(ResetCause cause);

}  // namespace host::protocol
