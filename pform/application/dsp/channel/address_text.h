// Checks of IPv4 addresses that a person has typed.
#pragma once

#include <string_view>

#include "base/text.h"

namespace orv {

/// 1 for a dotted address whose last number is not 0; otherwise 0.
int IPisValid(std::string_view text);
/// The same for a text from the keypad, where "*" stands for the dot.
int check_ip_format(std::string_view text);

/// The telephone's own address.
base::FixedText<15> app_get_ip_addr();

}  // namespace orv
