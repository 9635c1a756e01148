// The task "tNetTask", which runs lwIP's timers and the jobs that drivers leave for it.
#pragma once

#include <functional>

#include "port/status.h"

namespace host::net {

/// Has "tNetTask" do a job, after those before it. The hardware may call this. A job may wait.
void post(std::function<void()> job);

/// Held around every call into lwIP, which cannot be entered twice. A task that is woken from
/// inside runs when the lock ends. Locks nest.
class [[nodiscard]] StackLock {
 public:
  StackLock();
  ~StackLock();
  StackLock(const StackLock&) = delete;
  StackLock& operator=(const StackLock&) = delete;
};

/// What a power cut wipes in each part of the stack; the net task's file calls them all.
void power_off_sockets();
void power_off_interfaces();
void power_off_routes();
void power_off_packet_path();

/// Sets the errno and returns ERROR.
inline int fail(port::Errno why) {
  port::errnoSet(why);
  return port::ERROR;
}

}  // namespace host::net
