// Message queues.
#include <algorithm>
#include <vector>

#include "host/kernel/scheduler.h"
#include "port/sync.h"

namespace host {
namespace {

// Messages are copied into a ring of equal slots, so a sender may reuse its buffer once msgQSend
// returns. Sending and receiving both start in await, which finds the queue and blocks until there
// is room or a message, and each then wakes one task waiting on the other side. The ring is empty
// when count is 0 and full when it equals the number of slots.
struct MessageQueue {
  MessageQueue(std::size_t max_messages, std::size_t longest)
      : max_length(longest), lengths(max_messages), storage(max_messages * longest) {}

  [[nodiscard]] bool has_room() const { return count < lengths.size(); }
  [[nodiscard]] bool has_message() const { return count > 0; }

  // Needs a free slot and a message no longer than max_length. With 4 slots, oldest 3 and count 2,
  // the slot is (3 + 2) % 4 = 1.
  void push(std::span<const std::byte> message) {
    const std::size_t slot = (oldest + count++) % lengths.size();
    lengths[slot] = static_cast<std::uint32_t>(message.size());
    std::ranges::copy(message, std::span(storage).subspan(slot * max_length).begin());
  }

  // Needs a message. One that is longer than the buffer is cut, and its rest is lost with the
  // slot.
  std::size_t pop(std::span<std::byte> buffer) {
    const std::size_t length = std::min<std::size_t>(lengths[oldest], buffer.size());
    std::ranges::copy(std::span(storage).subspan(oldest * max_length, length), buffer.begin());
    oldest = (oldest + 1) % lengths.size();
    --count;
    return length;
  }

  std::size_t max_length;
  std::vector<std::uint32_t> lengths;
  std::vector<std::byte> storage;
  std::size_t oldest = 0;
  std::size_t count = 0;
  WaitQueue senders;
  WaitQueue receivers;
};

IdTable<port::MsgQId, MessageQueue>& queues() {
  return IdTable<port::MsgQId, MessageQueue>::instance();
}

// The queue once it is `usable`, or null. It is looked up again after each wait, because it may be
// deleted between the moment a task is woken and the moment it runs.
MessageQueue* await(port::MsgQId id, bool (MessageQueue::*usable)() const,
                    WaitQueue MessageQueue::*waiters, port::Ticks timeout) {
  // This comes before the queue is looked at, so a call with a timeout panics at interrupt level
  // even if it would not have had to wait.
  if (timeout != port::NO_WAIT) waiting_caller();
  while (MessageQueue* const queue = queues().find(id)) {
    if ((queue->*usable)()) return queue;
    // Being woken promises nothing: another task may have taken the room or the message first, so
    // the loop tests again.
    if ((queue->*waiters).wait(timeout) != WaitQueue::Outcome::woken) return nullptr;
  }
  fail(port::Errno::invalid_id);
  return nullptr;
}

}  // namespace

void power_off_queues() {
  queues().for_each([](MessageQueue& queue) {
    queue.senders.forget();
    queue.receivers.forget();
    // The queues themselves and their ids stay; only their contents and waiters go.
    queue.oldest = queue.count = 0;
  });
}

std::size_t message_queue_count() {
  return queues().size();
}

}  // namespace host

namespace port {

using namespace host;

MsgQId msgQCreate(std::size_t max_messages, std::size_t max_length) {
  // With no slots, push and pop would divide by zero.
  if (max_messages == 0) {
    fail(Errno::invalid);
    return MsgQId::none;
  }
  return queues().add(std::make_unique<MessageQueue>(max_messages, max_length));
}

int msgQDelete(MsgQId queue) {
  const int result = queues().destroy(queue);
  reschedule();
  return result;
}

int msgQSend(MsgQId queue, std::span<const std::byte> message, Ticks timeout) {
  MessageQueue* const found =
      await(queue, &MessageQueue::has_room, &MessageQueue::senders, timeout);
  if (found == nullptr) return ERROR;
  // push does not check the length, and a longer message would run into the next slot.
  if (message.size() > found->max_length) return fail(Errno::invalid);
  found->push(message);
  found->receivers.wake_one();
  return OK;
}

int msgQReceive(MsgQId queue, std::span<std::byte> buffer, Ticks timeout) {
  MessageQueue* const found =
      await(queue, &MessageQueue::has_message, &MessageQueue::receivers, timeout);
  if (found == nullptr) return ERROR;
  const std::size_t length = found->pop(buffer);
  found->senders.wake_one();
  return static_cast<int>(length);
}

int msgQNumMsgs(MsgQId queue) {
  const MessageQueue* const found = queues().find(queue);
  return found != nullptr ? static_cast<int>(found->count) : fail(Errno::invalid_id);
}

}  // namespace port
