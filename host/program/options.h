// What the command line asks of a telephone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/board/board.h"

namespace host {

enum class ClockKind { real, manual };

struct Setting {
  std::string key;
  std::string value;
};

/// A text is empty when its option was not given. A reset leaves all of these as they were.
struct Options {
  std::string flash;
  std::vector<Setting> settings;  ///< For the first start only.
  BootKey hold = BootKey::none;   ///< For the first start only; see `Start::hold`.
  std::string lan_tap;            ///< The device's name, without "tap:".
  std::string pc_tap;
  std::string control;
  ClockKind clock = ClockKind::real;
  std::optional<std::uint64_t> seed;
  bool no_login = false;
  std::string mic;
  std::string earpiece;
  std::string audio;
  std::string pcap;
};

/// Returns nothing when it has answered `--help`. Throws `std::runtime_error` for a wrong option.
std::optional<Options> parse_options(std::string_view image, int argc, const char* const* argv);

/// The image's name in lower case.
std::string program_name(std::string_view image);

/// "diagnose", "setup" or "linktest".
std::optional<BootKey> boot_key_named(std::string_view name);

}  // namespace host
