// The beat of a telephone's voice packets, which tells the lab how long a step it can afford.
#pragma once

#include <functional>
#include <utility>

#include "lab/agenda.h"

namespace lab {

/// While the packets are evenly spaced, a timer stands at the end of the millisecond in which the
/// next is due. No step of the lab passes a timer, so the receiver is there to take the packet.
class Beat {
 public:
  /// `on_upset` is called for a packet that is off the beat, and for one that fails to come.
  Beat(Agenda& agenda, std::function<void()> on_upset)
      : agenda_(agenda), on_upset_(on_upset), overdue_(agenda, std::move(on_upset)) {}

  /// A packet leaves now.
  void strike() {
    const Time interval = agenda_.now() - std::exchange(last_, agenda_.now());
    if (std::exchange(period_, interval) != interval) on_upset_();
    overdue_.start(period_ + Time(1));
  }

 private:
  Agenda& agenda_;
  std::function<void()> on_upset_;
  Timer overdue_;
  Time last_{};
  Time period_{};
};

}  // namespace lab
