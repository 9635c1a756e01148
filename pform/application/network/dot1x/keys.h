// The EAPOL-Key frames of the RC4 descriptor (IEEE 802.1X-2001), which carry WEP keys.
//
// Nothing here has state or calls the platform but to log what it refuses.
#pragma once

#include <cstddef>

#include "base/bytes.h"

namespace orv {

/// Readies the device for a WEP key of `size` bytes; returns false when it could not. The key's
/// own bytes stay enciphered in the frame: no device of this telephone has a key slot, and each
/// refuses the key's size already.
using KeySetter = bool (*)(std::size_t size);

/// Takes a frame from its EAPOL header to the end of its body. Checks the descriptor, its lengths,
/// its signature by `key_material` and its slot, then sets its key with `set`. Logs what fails.
void dot1xSuppKeyProcess_app(base::Bytes frame, base::Bytes key_material, KeySetter set);

}  // namespace orv
