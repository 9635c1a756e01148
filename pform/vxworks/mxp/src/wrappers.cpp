// The executive's calls with plain arguments and times in milliseconds.
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/console.h"

namespace orv {
namespace {

int reported(int rc, const char* failure) {
  if (rc != MXP_OK) port::perror(failure);
  return rc == MXP_OK ? 1 : 0;
}

}  // namespace

mxp_tcb* mvx_create_task(std::string_view name, port::TaskEntry entry, mxp_word argument,
                         std::uint8_t priority, std::uint32_t stack_size) {
  mxp_tcb* task = nullptr;
  reported(XtCreate({name, priority, stack_size}, entry, argument, &task),
           "mvx_create_task() Failed");
  return task;
}

int mvx_delete_task(mxp_tcb* task) {
  return XtDelete(task) == MXP_OK ? 1 : 0;
}

mxp_queue* mvx_create_queue(std::string_view name, mxp_tcb* owner, std::uint16_t depth,
                            std::uint16_t event_mask) {
  mxp_queue* queue = nullptr;
  reported(XqCreate({name, depth, owner, event_mask}, &queue), "mvx_create_queue() Failed");
  return queue;
}

int mvx_delete_queue(mxp_queue* queue) {
  return reported(XqDelete(queue), "mvx_delete_queue() Failed");
}

void mvx_send_queuemsg(mxp_queue* queue, mxp_word message) {
  if (const int rc = XqPost(queue, message)) port::printf("XqPost Error! (rc = %d)\n", rc);
}

mxp_timer* mvx_create_timer(mxp_events events, mxp_word message, mxp_queue* const* queue) {
  mxp_timer* timer = nullptr;
  reported(XtmrCreate(events, queue != nullptr ? *queue : nullptr, message, &timer),
           "create_my_timer() Failed");
  return timer;
}

int mvx_start_timer(mxp_timer* timer, int milliseconds, port::Ticks reload) {
  return reported(XtmrStart(timer, port::ms_to_ticks(milliseconds), reload),
                  "timer_start() Failed");
}

int mvx_stop_timer(mxp_timer* timer) {
  return reported(XtmrAbort(timer), "timer_abort() Failed");
}

int mvx_sleep(mxp_tcb* task, int milliseconds) {
  XtSleep(task, port::ms_to_ticks(milliseconds));
  return 1;
}

}  // namespace orv
