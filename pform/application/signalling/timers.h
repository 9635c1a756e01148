// The signalling client's timers. Each fires once for a start, and posts its event to "KPTQ".
#pragma once

#include "pform/application/signalling/events.h"
#include "pform/vxworks/mxp/src/mxp.h"

namespace orv {

/// One that was never created takes every call and never fires.
class KpTimer {
 public:
  constexpr explicit KpTimer(kp_event event) : message_{.event = event} {}

  void create(mxp_queue* queue, const char* name);
  /// Replaces an earlier start.
  void start(int seconds, int line = __builtin_LINE());
  void stop(int line = __builtin_LINE());
  /// From a start until the next stop, even if it has fired meanwhile.
  [[nodiscard]] bool is_active() const { return active_; }

  /// The source lines that last started and stopped it, for a developer.
  [[nodiscard]] int start_line() const { return start_line_; }
  [[nodiscard]] int stop_line() const { return stop_line_; }

 private:
  kp_event_msg message_;
  mxp_timer* timer_ = nullptr;
  bool active_ = false;
  int start_line_ = 0;
  int stop_line_ = 0;
};

inline constinit KpTimer auth_timer{KP_EVENT_PHONE_START_TIMER};
inline constinit KpTimer alive_timer{KP_EVENT_LINK_TEST_TIMER};
inline constinit KpTimer state_timer{KP_EVENT_STATE_CHECK_TIMER};
inline constinit KpTimer aom_setup_timer{KP_EVENT_AOM_SETUP_TIMER};
inline constinit KpTimer primary_timer{KP_EVENT_PRIMARY_SERVER_CHECK_TIMER};

inline constexpr int state_timer_period = 5;

}  // namespace orv
