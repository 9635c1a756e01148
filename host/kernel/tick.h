// Waits that are counted in ticks.
#pragma once

#include <cstdint>
#include <functional>

#include "port/clock.h"

namespace host {

/// Runs its action in the clock's interrupt. That interrupt is raised only on the ticks at which a
/// timeout is due; the others are just counted, which is what makes an idle telephone cheap.
class Timeout {
 public:
  explicit Timeout(std::function<void()> action) : action_(std::move(action)) {}
  ~Timeout() { cancel(); }
  Timeout(const Timeout&) = delete;
  Timeout& operator=(const Timeout&) = delete;

  /// Replaces an earlier setting. Less than one tick counts as one.
  void start(port::Ticks delay);
  void cancel();

  /// The body of the clock's interrupt.
  static void announce();
  /// Sets the clock's alarm for the earliest timeout.
  static void arm_clock();

 private:
  std::function<void()> action_;
  std::int64_t due_ = 0;
  Timeout* next_ = nullptr;
  bool running_ = false;
};

}  // namespace host
