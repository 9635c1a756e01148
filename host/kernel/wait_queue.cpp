// Queues of waiting tasks, linked through the tasks themselves.
#include "host/kernel/wait_queue.h"

#include "host/kernel/scheduler.h"

namespace host {

WaitQueue::~WaitQueue() {
  // No switch here: the owner is half destroyed. The woken tasks run at the next chance.
  while (first_ != nullptr) end_wait(*first_, Outcome::destroyed);
}

WaitQueue::Outcome WaitQueue::wait(port::Ticks timeout) {
  if (timeout == port::NO_WAIT) {
    fail(port::Errno::unavailable);
    return Outcome::timed_out;
  }
  Task& task = waiting_caller();
  Task** link = &first_;
  while (*link != nullptr) link = &(*link)->next_waiter;
  *link = &task;
  task.queue = this;
  begin_wait(task, timeout);
  reschedule();

  if (task.outcome == Outcome::timed_out) fail(port::Errno::timeout);
  if (task.outcome == Outcome::destroyed) fail(port::Errno::invalid_id);
  return task.outcome;
}

void WaitQueue::wake_one() {
  if (first_ == nullptr) return;
  end_wait(*first_, Outcome::woken);
  reschedule();
}

void WaitQueue::wake_all() {
  if (first_ == nullptr) return;
  while (first_ != nullptr) end_wait(*first_, Outcome::woken);
  reschedule();
}

void WaitQueue::remove(Task& task) {
  Task** link = &first_;
  while (*link != &task) link = &(*link)->next_waiter;
  *link = std::exchange(task.next_waiter, nullptr);
  task.queue = nullptr;
}

}  // namespace host
