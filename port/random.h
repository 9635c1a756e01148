// Random numbers.
#pragma once

#include "base/bytes.h"

namespace port {

/// A pseudo-random number from 0 to 32767, for back-off times and identifiers.
int rand();
void srand(unsigned seed);

/// Bytes fit for keys and nonces.
void random_bytes(base::MutableBytes out);

}  // namespace port
