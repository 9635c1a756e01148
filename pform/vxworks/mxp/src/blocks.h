// The executive's control blocks and their pools. Only the executive includes this.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <span>

#include "base/bytes.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/interrupt.h"
#include "port/sync.h"

namespace orv {

struct mxp_part;

struct mxp_tcb {
  mxp_name name;
  bool waiting = false;
  mxp_wait_mode wait_mode = MXP_WAIT_ANY;
  mxp_events wait_mask = 0;
  mxp_events pending = 0;
  mxp_thread_function thread_start = nullptr;
  mxp_thread_event_function thread_event = nullptr;
  mxp_word thread_argument = 0;
  port::TaskId id = port::TaskId::none;
  port::SemId wake_up = port::SemId::none;
};

struct mxp_queue {
  mxp_name name;
  mxp_tcb* owner = nullptr;
  mxp_events event_mask = 0;
  port::MsgQId id = port::MsgQId::none;
};

struct mxp_timer {
  mxp_timer_state state = mxp_timer_state::free;
  port::Ticks reload = 0;
  mxp_tcb* owner = nullptr;
  mxp_events events = 0;
  mxp_queue* queue = nullptr;
  mxp_word message = 0;
  port::WatchdogId watchdog = port::WatchdogId::none;
};

struct mxp_seg {
  mxp_name name;
  base::MutableBytes uncarved;
  mxp_part* partitions = nullptr;  ///< Newest first.
};

/// The blocks of one class, all allocated when the environment is created.
template <class Block>
class BlockPool {
 public:
  /// Replaces every block with `count` free ones. Returns false when memory is short.
  bool allocate(std::size_t count) {
    storage_.reset(new (std::nothrow) Slot[count]);
    slots_ = {storage_.get(), storage_ ? count : 0};
    free_ = nullptr;
    for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) release(&*slot);
    return storage_ != nullptr;
  }

  /// A blank block, or null when all are in use.
  Block* take() {
    const port::InterruptLock lock;
    Slot* const slot = free_;
    if (slot == nullptr) return nullptr;
    free_ = slot->next_free;
    slot->in_use = true;
    return slot;
  }

  void release(Block* block) {
    const port::InterruptLock lock;
    Slot& slot = static_cast<Slot&>(*block);
    slot = {{}, false, free_};
    free_ = &slot;
  }

  /// True for one of this pool's blocks that is in use.
  bool holds(const Block* block) const {
    const std::less<const Block*> before;
    if (slots_.empty() || before(block, &slots_.front()) || before(&slots_.back(), block)) {
      return false;
    }
    return static_cast<const Slot*>(block)->in_use;
  }

  /// The first block in use whose name is the first four characters of `name`, or null.
  Block* find(std::string_view name) const {
    const port::InterruptLock lock;
    for (Slot& slot : slots_) {
      if (slot.in_use && slot.name == mxp_name(name)) return &slot;
    }
    return nullptr;
  }

  template <class Visitor>
  void for_each_in_use(Visitor visit) const {
    for (Slot& slot : slots_) {
      if (slot.in_use) visit(&slot);
    }
  }

 private:
  struct Slot : Block {
    bool in_use = false;
    Slot* next_free = nullptr;
  };

  std::unique_ptr<Slot[]> storage_;
  std::span<Slot> slots_;
  Slot* free_ = nullptr;
};

struct mxp_env {
  BlockPool<mxp_tcb> tasks;
  BlockPool<mxp_queue> queues;
  BlockPool<mxp_timer> timers;
  BlockPool<mxp_seg> segments;
};

extern mxp_env mvxEnv;

inline bool TCB_INVALID(const mxp_tcb* task) {
  return !mvxEnv.tasks.holds(task);
}
inline bool QCB_INVALID(const mxp_queue* queue) {
  return !mvxEnv.queues.holds(queue);
}
inline bool TMR_INVALID(const mxp_timer* timer) {
  return !mvxEnv.timers.holds(timer);
}
inline bool SEG_INVALID(const mxp_seg* segment) {
  return !mvxEnv.segments.holds(segment);
}

/// The result code for the call to the operating system that has just failed.
inline int os_error() {
  return MXP_OS_ERROR + static_cast<int>(port::errnoGet());
}

/// Logs the error, and suspends the calling task or restarts the shell.
void fatal_error(const char* text, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE());

}  // namespace orv
