// The beat of the voice packets that reach a telephone, which says how far it may run unattended.
#pragma once

#include "lab/agenda.h"

namespace lab {

/// It errs on the early side, which costs only steps.
class Beat {
 public:
  /// A packet arrives.
  void strike(Time now);

  /// Where the telephone must wait to take the next packet on time: the end of the millisecond in
  /// which that is due, or of the present one while it is overdue. `Time::max()` when none flow.
  [[nodiscard]] Time next_stop(Time now) const;

 private:
  /// The voice has ended when no packet comes for so long.
  static constexpr Time kLongestGap{100};

  Time last_ = -kLongestGap;
  Time period_{};
  Time due_{};
};

}  // namespace lab
