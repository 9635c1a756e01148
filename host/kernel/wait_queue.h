// How the services of this layer make a task wait.
#pragma once

#include "port/clock.h"

namespace host {

struct Task;

/// Tasks that wait for the same thing. A waiter that is deleted or restarted leaves by itself.
class WaitQueue {
 public:
  enum class Outcome { woken, timed_out, destroyed };

  WaitQueue() = default;
  /// Ends every wait with `destroyed`; those tasks must not touch the queue's owner again.
  ~WaitQueue();
  WaitQueue(const WaitQueue&) = delete;
  WaitQueue& operator=(const WaitQueue&) = delete;

  /// Only a task may wait. Unless it was woken, its errno says why not.
  Outcome wait(port::Ticks timeout = port::WAIT_FOREVER);

  /// Tasks, interrupts and alarms may wake. A woken task that is more urgent than the calling task
  /// runs before the call returns, so wake last, when the shared state is in order.
  void wake_one();
  void wake_all();

  /// The task that has waited longest, which `wake_one` would wake; or null.
  [[nodiscard]] Task* front() const { return first_; }

  /// Takes a task off the queue without waking it.
  void remove(Task& task);

  /// Forgets every waiter without waking it: only at a power cut, after which they never run.
  void forget() { first_ = nullptr; }

 private:
  Task* first_ = nullptr;
};

}  // namespace host
