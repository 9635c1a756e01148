// Foreseeing the next voice packet from the last two.
#include "lab/beat.h"

#include <algorithm>

namespace lab {
namespace {

using namespace std::chrono_literals;

/// Packets hold whole frames.
constexpr Time kFrame = 10ms;

}  // namespace

void Beat::strike(Time now) {
  const Time interval = now - last_;
  if (interval >= kLongestGap) {
    period_ = kLongestGap;
    due_ = now;
  } else {
    // The shortest interval counts, for a longer one may hide a loss.
    period_ = std::min(period_, (interval + kFrame / 2) / kFrame * kFrame);
    // A packet that was held up does not move the beat.
    due_ = std::min(now, last_ + period_) + period_;
  }
  last_ = now;
}

Time Beat::next_stop(Time now) const {
  return now - last_ < kLongestGap ? std::max(due_, now) + 1ms : Time::max();
}

}  // namespace lab
