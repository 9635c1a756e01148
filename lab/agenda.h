// The lab's time, and what is due in it.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace lab {

/// Since the lab was made.
using Time = std::chrono::milliseconds;

class Agenda {
 public:
  [[nodiscard]] Time now() const { return now_; }

  /// When the first timer is due.
  [[nodiscard]] std::optional<Time> next() const;
  /// The same, leaving out those that trail.
  [[nodiscard]] std::optional<Time> next_leading() const;

  /// Moves to `time`, calling each timer on the way at its own time. Those that are due together
  /// go in the order they were started.
  void advance_to(Time time);

 private:
  friend class Timer;
  using Queue = std::multimap<Time, class Timer*>;

  Time now_{};
  Queue queue_;
};

/// Calls its action once for each start. The action may start it again, but must not run the lab.
class Timer {
 public:
  /// Telephones wait at a leading timer. They may have run past one that trails.
  enum class Kind { leading, trailing };

  Timer(Agenda& agenda, std::function<void()> action, Kind kind = Kind::leading)
      : agenda_(agenda), action_(std::move(action)), kind_(kind) {}
  ~Timer() { stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  /// Replaces an earlier start.
  void start(Time delay);
  void stop();
  [[nodiscard]] bool is_running() const { return entry_.has_value(); }

 private:
  friend class Agenda;

  Agenda& agenda_;
  std::function<void()> action_;
  Kind kind_;
  std::optional<Agenda::Queue::iterator> entry_;
};

}  // namespace lab
