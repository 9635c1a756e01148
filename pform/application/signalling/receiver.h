// The task "tMVX_KPRX", which takes the servers' datagrams and carries out their orders.
#pragma once

namespace orv {

/// Set, every datagram with a sound header is dumped on the console.
inline bool LOW_RX_MESSEAGE_DEBUG = false;

void kp_signal_rx_task_create();
/// Never call these two from the task itself.
void kp_signal_rx_task_delete();
void kp_signal_restart();

}  // namespace orv
