// The storage behind a queue whose messages are records.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "pform/vxworks/mxp/src/mxp.h"
#include "port/interrupt.h"

namespace orv {

struct RingResult {
  enum class Outcome { posted, refused, post_failed };

  Outcome outcome;
  /// The executive's answer to the inquiry (`refused`) or to the post (`post_failed`).
  int rc;
  /// How many messages were waiting before this one.
  int waiting;

  explicit operator bool() const { return outcome == Outcome::posted; }
};

/// `N` slots that are taken in turn and posted by address.
///
/// A message is refused while `N` are waiting, whoever sent them. Queues keep their order, so a
/// slot is never taken again before it has been received.
template <class T, std::size_t N>
class MessageRing {
 public:
  /// Tasks and interrupts may post; it never waits. A refusal touches no slot.
  RingResult post(mxp_queue* queue, const T& message) {
    using enum RingResult::Outcome;
    const port::InterruptLock lock;
    int waiting = 0;
    if (const int rc = XqInquiry(queue, &waiting); rc != MXP_OK || waiting >= static_cast<int>(N)) {
      return {refused, rc, waiting};
    }
    slots_[next_] = message;
    const int rc = XqPost(queue, reinterpret_cast<mxp_word>(&slots_[next_]));
    if (rc != MXP_OK) return {post_failed, rc, waiting};
    next_ = (next_ + 1) % N;
    return {posted, rc, waiting};
  }

 private:
  std::array<T, N> slots_{};
  std::size_t next_ = 0;
};

/// Takes the next message from a queue whose words are all addresses of a `T`. The caller gets a
/// copy, because the slot is free for a sender from the moment it leaves the queue.
template <class T>
std::optional<T> receive_message(mxp_queue* queue, port::Ticks timeout = port::WAIT_FOREVER) {
  const port::InterruptLock lock;
  mxp_word address = 0;
  if (XqWait(queue, timeout, &address) != MXP_OK || address == 0) return std::nullopt;
  return *reinterpret_cast<const T*>(address);
}

}  // namespace orv
