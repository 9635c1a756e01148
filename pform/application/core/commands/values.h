// Values as developers type them.
#pragma once

#include <span>
#include <string_view>

namespace orv {

/// Upper-cases the letters a to z of the text in place.
void str_upr(std::span<char> text);

/// 1 for "1" and "on", 0 for "0" and "off", in either case; -1 for anything else.
int util_on_off_parse_value(std::string_view text);

/// 1 for four numbers up to 255 with dots between them; else 0.
int check_ip_valid(std::string_view text);

}  // namespace orv
