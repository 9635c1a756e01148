// Executive queues: one word a message.
#include <algorithm>

#include "pform/vxworks/mxp/src/blocks.h"

namespace orv {
namespace {

// The operating system refuses `none`, so a queue that was never created fails as a deleted one.
port::MsgQId id_of(const mxp_queue* queue) {
  return queue != nullptr ? queue->id : port::MsgQId::none;
}

}  // namespace

int XqCreate(const mxp_queue_attr& attr, mxp_queue** queue) {
  mxp_queue* const block = mvxEnv.queues.take();
  if (block == nullptr) return MXP_NO_QUEUE_BLOCK;
  *block = {attr.name, attr.owner, attr.event_mask, port::msgQCreate(attr.depth, sizeof(mxp_word))};
  if (block->id == port::MsgQId::none) {
    mvxEnv.queues.release(block);
    return os_error();
  }
  *queue = block;
  return MXP_OK;
}

int XqDelete(mxp_queue* queue) {
  if (port::msgQDelete(id_of(queue)) != port::OK) return os_error();
  mvxEnv.queues.release(queue);
  return MXP_OK;
}

int XqPost(mxp_queue* queue, mxp_word message) {
  const auto bytes = std::as_bytes(std::span(&message, 1));
  if (port::msgQSend(id_of(queue), bytes, port::NO_WAIT) != port::OK) {
    return port::errnoGet() == port::Errno::unavailable ? MXP_QUEUE_FULL : os_error();
  }
  if (queue->owner != nullptr) XevPost(queue->owner, queue->event_mask);
  return MXP_OK;
}

int XqWait(mxp_queue* queue, port::Ticks timeout, mxp_word* message) {
  *message = 0;
  const auto bytes = std::as_writable_bytes(std::span(message, 1));
  const int length = port::msgQReceive(id_of(queue), bytes, timeout);
  if (length != port::ERROR) return length == sizeof(mxp_word) ? MXP_OK : MXP_UNEXPECTED;
  switch (port::errnoGet()) {
    case port::Errno::unavailable:
      return MXP_QUEUE_EMPTY;
    case port::Errno::timeout:
      return MXP_TIMEOUT;
    default:
      return os_error();
  }
}

int XqInquiry(mxp_queue* queue, int* count) {
  const int waiting = port::msgQNumMsgs(id_of(queue));
  *count = std::max(waiting, 0);
  return waiting != port::ERROR ? MXP_OK : os_error();
}

int XqIdentify(std::string_view name, mxp_queue** queue) {
  *queue = mvxEnv.queues.find(name);
  return *queue != nullptr ? MXP_OK : MXP_NAME_NOT_FOUND;
}

}  // namespace orv
