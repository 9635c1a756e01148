// The MD5 digest (RFC 1321), for answering an EAP challenge, and HMAC-MD5 (RFC 2104), for
// checking the signature of a key frame.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "base/bytes.h"

namespace orv {

using Md5Digest = std::array<std::uint8_t, 16>;

/// The digest of the pieces, one after the other.
Md5Digest md5_vector(std::initializer_list<base::Bytes> pieces);
/// The keyed digest of `text`. A key may have any length, none included.
Md5Digest dot1xHmacMd5_app(base::Bytes key, base::Bytes text);

}  // namespace orv
