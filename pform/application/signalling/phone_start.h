// The registration request, in its two forms.
#pragma once

#include <cstdint>

namespace orv {

/// The running image's version as a number, in the two parts that are shown and sent.
struct SoftwareVersion {
  std::uint8_t hundreds;
  std::uint8_t units;
};
SoftwareVersion software_version();

/// Asks the server in use, giving up the number that it last gave. Returns 1 when the request left.
int kp_fn_wide_phone_start();
/// Asks the primary server, and leaves the registration with the server in use as it is.
int kp_fn_primary_phone_start();

}  // namespace orv
