// Timers on the lab's time.
#include "lab/agenda.h"

#include <algorithm>

namespace lab {

std::optional<Time> Agenda::next() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first;
}

std::optional<Time> Agenda::next_leading() const {
  // The queue is sorted by due time, so the first leading timer found is also the earliest.
  for (const auto& [due, timer] : queue_) {
    if (timer->kind_ == Timer::Kind::leading) return due;
  }
  return std::nullopt;
}

void Agenda::advance_to(Time time) {
  while (!queue_.empty() && queue_.begin()->first <= time) {
    const auto [due, timer] = *queue_.begin();
    // The clock stands at the timer's own time during its action: one due at 100 that starts again
    // with 50 is due at 150, even when `time` is 400.
    now_ = due;
    // Stopped before its action runs, for a stop afterwards would undo a restart made by the
    // action.
    timer->stop();
    // A copy, because the action may destroy its timer.
    const std::function<void()> action = timer->action_;
    action();
  }
  // A `time` already past does not turn the clock back.
  now_ = std::max(now_, time);
}

void Timer::start(Time delay) {
  stop();
  entry_ = agenda_.queue_.emplace(agenda_.now() + std::max(delay, Time::zero()), this);
}

void Timer::stop() {
  if (entry_) agenda_.queue_.erase(*entry_);
  entry_.reset();
}

}  // namespace lab
