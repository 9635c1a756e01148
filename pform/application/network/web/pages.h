// The values on the two pages, and what the gain form changes. Only the server's task calls this.
#pragma once

#include <string_view>

#include "base/bytes.h"

namespace orv {

/// Each writes its page, with the present values in place of the markers.
void changeHTML_index(base::ByteWriter& out, std::string_view page);
void changeHTML_gain(base::ByteWriter& out, std::string_view page);

/// Sets each gain that the form gives a value. It holds from the next audio path or volume set-up
/// until the next reboot.
void POST_gain(std::string_view form);

}  // namespace orv
