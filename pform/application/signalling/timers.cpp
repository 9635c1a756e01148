// The signalling client's timers.
#include "pform/application/signalling/timers.h"

#include "port/clock.h"
#include "port/console.h"

namespace orv {

void KpTimer::create(mxp_queue* queue, const char* name) {
  if (timer_ != nullptr) return;  // The task has been restarted.
  const int rc = XtmrCreate(0, queue, reinterpret_cast<mxp_word>(&message_), &timer_);
  if (rc != MXP_OK) port::printf("%s: Failed. rc = %d\n", name, rc);
}

void KpTimer::start(int seconds, int line) {
  if (timer_ == nullptr) return;
  active_ = true;
  start_line_ = line;
  XtmrStart(timer_, seconds * port::sysClkRateGet(), 0);
}

void KpTimer::stop(int line) {
  if (!active_) return;
  active_ = false;
  stop_line_ = line;
  XtmrAbort(timer_);
}

}  // namespace orv
