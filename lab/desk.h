// A desk to try the telephone at: extensions 201 and 202, which find a call server by
// plug-and-play.
#pragma once

#include <filesystem>
#include <string>

#include "lab/call_server/call_server.h"

namespace lab {

struct DeskSetup {
  /// Where the telephones' flash files last between runs.
  std::filesystem::path folder = "desk";
  /// "7750K", "7740K" or "7730M".
  std::string model = "7750K";
  /// "ENG" or "KOR".
  std::string lcd = "ENG";
  /// The boot key that is held on 201, if any.
  std::string hold;
  /// An ALSA device, "none", or "auto" for the default device if there is a sound card.
  std::string audio = "auto";
  CallServerSetup server;
};

/// The server tells the telephones the time on the user's own clock.
CallServerSetup at_local_time(CallServerSetup server);

/// Shows both telephones on the front panel, in real time, until the user quits.
void open_desk(const DeskSetup& setup);

/// Has 201 call 202 on the fast clock, and prints what each display showed and each earpiece heard.
/// Throws `std::runtime_error` at the first step that fails.
void try_a_call(const DeskSetup& setup);

/// Shows the telephone that listens at `socket` on the front panel, until the user quits.
void open_panel(const std::filesystem::path& socket);

}  // namespace lab
