// The terms on which the traffic with one peer is protected.
#pragma once

#include <chrono>

#include "host/net/ipsec/association.h"

namespace host::net::ipsec {

using std::chrono::seconds;

/// Main Mode always uses 3DES, SHA-1 and a pre-shared key.
struct IkeTerms {
  Group group = Group::modp768;
  seconds lifetime{28800};
  Octets key;
};

struct Suite {
  /// AH, if it is there, comes first.
  std::vector<Transform> transforms;
  Mode mode = Mode::tunnel;
  /// Keys are renewed at the soft lifetime, and given up at the hard one.
  seconds hard_lifetime{28800};
  seconds soft_lifetime{24000};
};

struct Terms {
  base::Ipv4Address local;
  base::Ipv4Address peer;
  Suite suite;
  /// Nothing when the keys are manual.
  std::optional<IkeTerms> ike;
};

}  // namespace host::net::ipsec
