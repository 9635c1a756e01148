// The DSP image that a telephone leaves the factory with.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

/// The chain of image headers and the code. In flash it stands behind a 36-byte upgrade header,
/// which DSP_SIZE counts too.
std::vector<std::uint8_t> factory_dsp_image();

}  // namespace host
