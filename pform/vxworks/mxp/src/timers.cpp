// Executive timers.
#include <utility>

#include "pform/vxworks/mxp/src/blocks.h"
#include "port/shell.h"

namespace orv {
namespace {

using enum mxp_timer_state;

// At interrupt level.
void expire(std::uintptr_t block) {
  mxp_timer& timer = *reinterpret_cast<mxp_timer*>(block);
  if (timer.reload != 0 && timer.reload != port::WAIT_FOREVER) {
    port::wdStart(timer.watchdog, timer.reload, expire, block);
  } else {
    timer.state = expired;
  }
  if (timer.queue != nullptr) {
    XqPost(timer.queue, timer.message);
  } else {
    XevPost(timer.owner, timer.events);
  }
}

int refuse(const char* complaint, int rc, int line = __builtin_LINE()) {
  fatal_error(complaint, __FILE__, line);
  return rc;
}

/// The shell names a timer by its place among those that exist, counted from 1. Null for no timer.
mxp_timer* numbered_timer(std::size_t number) {
  mxp_timer* found = nullptr;
  mvxEnv.timers.for_each_in_use([&, place = std::size_t{0}](mxp_timer* timer) mutable {
    if (++place == number) found = timer;
  });
  return found;
}

int apptimer_start(std::size_t number, std::uint16_t seconds, port::Ticks reload) {
  return XtmrStart(numbered_timer(number), seconds * port::sysClkRateGet(), reload);
}

int apptimer_abort(std::size_t number) {
  return XtmrAbort(numbered_timer(number));
}

SHELL_ROUTINE(apptimer_start);
SHELL_ROUTINE(apptimer_abort);

}  // namespace

int XtmrCreate(mxp_events events, mxp_queue* queue, mxp_word message, mxp_timer** timer) {
  if ((events != 0) == (queue != nullptr)) {
    return refuse("XtmrCreate illegal q & event", MXP_UNEXPECTED);
  }
  if (queue != nullptr && QCB_INVALID(queue)) {
    return refuse("XtmrCreate invalid q", MXP_INVALID_QUEUE);
  }
  mxp_timer* const block = mvxEnv.timers.take();
  if (block == nullptr) return refuse("XtmrCreate alloc failed", MXP_NO_TIMER_BLOCK);
  *block = {.state = idle,
            .owner = mvxTaskVx2Mxp(port::taskIdSelf()),
            .events = events,
            .queue = queue,
            .message = message,
            .watchdog = port::wdCreate()};
  if (block->watchdog == port::WatchdogId::none) {
    mvxEnv.timers.release(block);
    return refuse("XtmrCreate wdCreate failed", MXP_UNEXPECTED);
  }
  *timer = block;
  return MXP_OK;
}

int XtmrStart(mxp_timer* timer, port::Ticks ticks, port::Ticks reload) {
  if (TMR_INVALID(timer)) return MXP_UNEXPECTED;
  const port::InterruptLock lock;
  timer->reload = reload;
  timer->state = running;
  port::wdStart(timer->watchdog, ticks, expire, reinterpret_cast<std::uintptr_t>(timer));
  return MXP_OK;
}

int XtmrAbort(mxp_timer* timer) {
  if (TMR_INVALID(timer)) return MXP_TIMER_IDLE;
  const port::InterruptLock lock;
  port::wdCancel(timer->watchdog);
  const mxp_timer_state before = std::exchange(timer->state, idle);
  if (before == running) return MXP_OK;
  return before == expired ? MXP_TIMER_EXPIRED : MXP_TIMER_IDLE;
}

int XtmrDelete(mxp_timer* timer) {
  if (TMR_INVALID(timer) || port::wdCancel(timer->watchdog) != port::OK) {
    return refuse("XtmrDelete Can't cancel os timer", MXP_UNEXPECTED);
  }
  if (port::wdDelete(timer->watchdog) != port::OK) fatal_error("XtmrDelete Can't delete os timer");
  mvxEnv.timers.release(timer);
  return MXP_OK;
}

int XtmrInquiry(mxp_timer* timer, mxp_timer_state* state) {
  *state = timer != nullptr ? timer->state : mxp_timer_state::free;
  return MXP_OK;
}

int XgetTicks(std::uint32_t* ticks) {
  *ticks = port::tickGet();
  return MXP_OK;
}

int XsetTicks(std::uint32_t ticks) {
  port::tickSet(ticks);
  return MXP_OK;
}

}  // namespace orv
