// Semaphores and message queues. Waiters are served in the order they came, except at a mutex.
//
// Interrupts may give, send and receive without waiting. A call that could wait there is fatal.
#pragma once

#include <cstddef>
#include <span>

#include "port/clock.h"
#include "port/status.h"

namespace port {

enum class SemId : int { none = 0 };
enum class SemState { empty, full };

SemId semBCreate(SemState initial);
/// A mutex belongs to the task that took it, which may take it again and alone may give it. It
/// goes to its most urgent waiter, and lends that waiter's priority to its holder.
SemId semMCreate();
/// Waiters fail with `Errno::invalid_id`.
int semDelete(SemId semaphore);
int semTake(SemId semaphore, Ticks timeout);
int semGive(SemId semaphore);

/// Holds a semaphore for a scope.
class [[nodiscard]] SemLock {
 public:
  explicit SemLock(SemId semaphore) : semaphore_(semaphore) { semTake(semaphore_, WAIT_FOREVER); }
  ~SemLock() { semGive(semaphore_); }
  SemLock(const SemLock&) = delete;
  SemLock& operator=(const SemLock&) = delete;

 private:
  SemId semaphore_;
};

enum class MsgQId : int { none = 0 };

/// Takes all its memory now; sending and receiving take none.
MsgQId msgQCreate(std::size_t max_messages, std::size_t max_length);
/// Waiters fail with `Errno::invalid_id`.
int msgQDelete(MsgQId queue);
int msgQSend(MsgQId queue, std::span<const std::byte> message, Ticks timeout);
/// Returns the number of bytes stored, or ERROR. A message longer than the buffer is cut.
int msgQReceive(MsgQId queue, std::span<std::byte> buffer, Ticks timeout);
/// Returns the number of waiting messages, or ERROR.
int msgQNumMsgs(MsgQId queue);

}  // namespace port
