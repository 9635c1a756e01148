// The texts that set the operating system's IPsec up for one peer. Tasks only.
//
// Addresses are dotted texts. A step that fails prints its line, and the call returns -1.
#pragma once

#include <string_view>

namespace orv {

/// AH over ESP in a tunnel, keyed by IKE with IPSEC_PSK. Returns 0; a failure leaves nothing
/// behind.
int ipsecIKETunnelInit(std::string_view local, std::string_view peer);
/// Likewise ESP without a cipher, in transport mode, with IPSEC_MANUAL_KEY.
int ipsecMKMNullTransportInit(std::string_view local, std::string_view peer);
/// Removes either. Returns 1.
int ipsecMKMNullTransportClose(std::string_view local, std::string_view peer);

}  // namespace orv
