// The task "tMVX_DTMF", which paces the digits dialled during a call and plays them.
#pragma once

#include <cstdint>

namespace orv {

/// Queues a digit: 0 to 9, 10 for "*", 11 for "#". It never waits; the first call starts the task.
void key_buffer_for_dtmf(int channel, std::uint8_t digit, std::uint8_t payload_type);

/// Forgets every digit that has not yet been sent in full, so that no later call's peer gets it.
/// For the RTP transmit task only.
void discard_pending_digits();

}  // namespace orv
