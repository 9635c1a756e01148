// The MD5 digest (RFC 1321), for answering an EAP challenge.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "base/bytes.h"

namespace orv {

using Md5Digest = std::array<std::uint8_t, 16>;

/// The digest of the pieces, one after the other.
Md5Digest md5_vector(std::initializer_list<base::Bytes> pieces);

}  // namespace orv
