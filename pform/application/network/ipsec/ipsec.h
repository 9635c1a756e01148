// The protection of a call: a tunnel to its far end, from the start of the media to their stop.
//
// For the signalling's tasks and the shell. Nothing here waits.
#pragma once

#include <string_view>

namespace orv {

/// Returns 1 once all traffic with the peer is protected, in place of any other peer's. The keys
/// are agreed afterwards, and until then nothing passes. Returns 0, and is closed, on failure.
int ipsec_open(std::string_view peer);
/// Removes all that the open added, for the peer that it named. Returns 1.
int ipsec_close();

/// 1 while it is open.
int ipsec_get_status();
bool ipsec_is_open_for(std::string_view peer);

}  // namespace orv
