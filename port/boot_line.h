// Boot lines, which say how an interface is set up:
//
//     esw(3,0)host:file h=192.168.1.2 e=192.168.1.3:fffffe00 g=192.168.1.1
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace port {

using BootLine = base::FixedText<254>;

struct BootParams {
  using Field = base::FixedText<31>;

  Field device;
  int unit = 0;
  int processor = 0;
  Field host_name;
  Field file;
  Field host_address;  ///< h=
  Field address;       ///< e=, dotted, and as a rule followed by ":" and the mask in hexadecimal.
  Field gateway;       ///< g=
  Field user;          ///< u=
  Field password;      ///< pw=
  Field flags;         ///< f=
  Field target_name;   ///< tn=
  Field other;         ///< o=
};

/// Nothing for a line with a wrong head or an unknown field. A field that is too long is cut.
std::optional<BootParams> bootStringToStruct(std::string_view line);

/// Empty fields are left out.
BootLine bootStructToString(const BootParams& params);

}  // namespace port
