// Input from the host: the descriptors that wake the program.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace host {

/// While it lives, `on_readable` is called whenever the descriptor has input or has ended. That is
/// between two runs and outside the processor; on the real clock, `now()` has caught up with the
/// wall clock first. The action must not block. It may raise interrupts, wake tasks and destroy
/// the watch, which does not own the descriptor.
class Watch {
 public:
  Watch(int descriptor, std::function<void()> on_readable);
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  /// Sleeps until there is input, a signal comes or `patience` ends. Without one it has no end.
  static void await_input(std::optional<std::chrono::nanoseconds> patience);

  /// Calls the actions for the input that the last wait found. Returns whether there was any.
  static bool serve_input();

 private:
  int descriptor_;
  std::function<void()> on_readable_;
  bool ready_ = false;
};

}  // namespace host
