// Which outputs of the board each lamp hangs on. The model's facts name one of these.
#pragma once

#include <cstdint>

namespace orv {

/// Each sets the lamp at a place of its board at once. Places are numbered as `led_index` is on the
/// board's fullest model; one without a lamp is ignored.
void led_control_7750K(std::uint32_t place, std::uint32_t colour);
void led_control_7730M(std::uint32_t place, std::uint32_t colour);

}  // namespace orv
