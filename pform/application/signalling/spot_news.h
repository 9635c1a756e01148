// The text that the server last gave the display's ticker.
#pragma once

#include <string_view>

namespace orv {

/// At most 298 bytes, in KS X 1001. Until the server sends one, it asks the user to wait.
/// The receive task may replace it at any time: copy it at once.
std::string_view spot_news();
void set_spot_news(std::string_view text);

}  // namespace orv
