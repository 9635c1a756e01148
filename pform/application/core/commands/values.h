// Values as developers type them.
#pragma once

#include <string_view>

namespace orv {

/// 1 for "1" and "on", 0 for "0" and "off", in either case; -1 for anything else.
int util_on_off_parse_value(std::string_view text);

/// 1 for four numbers up to 255 with dots between them; else 0.
int check_ip_valid(std::string_view text);

}  // namespace orv
