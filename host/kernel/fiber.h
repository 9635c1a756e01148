// A stack with a guard page, and a function that runs on it in turns with its caller.
#pragma once

#include <cstddef>
#include <vector>

namespace host {

class Fiber {
 public:
  /// `body` must never return. The stack gets room for the host's libraries beyond `stack_bytes`.
  Fiber(std::size_t stack_bytes, void (*body)());
  /// Abandons whatever is on the stack. A fiber cannot destroy itself.
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  /// Runs the fiber until it yields.
  void resume();
  /// Called on the fiber: returns to whoever resumed it.
  void yield();
  /// Makes the next `resume` begin at the top of the body.
  void rewind() { context_ = nullptr; }

  /// The return addresses of a fiber that has yielded, innermost first.
  std::vector<void*> trace();

 private:
  struct Stack {
    const void* bottom = nullptr;
    std::size_t size = 0;
  };

  void prepare();

  void (*body_)();
  Stack stack_;
  Stack caller_stack_;
  void* context_ = nullptr;
  void* caller_ = nullptr;
  std::vector<void*>* wanted_trace_ = nullptr;
};

/// The caller's own return addresses, innermost first.
std::vector<void*> trace_here();

}  // namespace host
