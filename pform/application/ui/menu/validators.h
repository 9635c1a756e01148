// Whether a typed text will do as the value of a setting.
#pragma once

#include <string_view>

#include "base/text.h"

namespace orv {

/// Four numbers up to 255, with dots between them.
bool ip_valid(std::string_view text);
/// A valid address without its leading zeros; "0.0.0.0" for any other text.
base::FixedText<15> ip_check(std::string_view text);

// These judge the number that the text begins with, which is 0 when it begins with none.

/// 0 or 1.
bool on_off_valid(std::string_view text);
inline constexpr auto vlan_on_valid = on_off_valid;
inline constexpr auto vlan_tag_valid = on_off_valid;
inline constexpr auto idlemode_valid = on_off_valid;
inline constexpr auto enable_802_1x_valid = on_off_valid;
/// 2 to 4094.
bool vlan_id_valid(std::string_view text);
/// 0 to 7.
bool vlan_priority_valid(std::string_view text);
/// A server slot, 1 to 4.
bool index_valid(std::string_view text);

/// A number up to 255.
bool tos_valid(std::string_view text);
/// An id, a priority and a tag, with blanks between them. It tells the console what it finds.
bool vlan_valid(std::string_view text);
/// Eight hexadecimal digits. It prints the text.
bool aom_port_valid(std::string_view text);

}  // namespace orv
