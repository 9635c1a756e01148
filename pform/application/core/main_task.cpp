// The task "MAIN", its queue and its key timers.
#include "pform/application/core/main_task.h"

#include <utility>

#include "pform/application/core/key_actions.h"
#include "pform/application/core/network_notices.h"
#include "pform/application/core/router.h"
#include "pform/application/ui/key_codes.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr mxp_events kMessageWaiting = 1;
constexpr std::uint32_t kQueueDepth = 500;

struct KeyTimerRow {
  uiu_key_timer appmain_mcb::*timer;
  uiu_event event;
  const char* name;
};

constexpr KeyTimerRow kKeyTimers[] = {
    {&appmain_mcb::short_key, UIU_EVENT_SHORT_KEY, "Short Key"},
    {&appmain_mcb::long_key, UIU_EVENT_LONG_KEY, "Long Key"},
    {&appmain_mcb::continue_key, UIU_EVENT_CONTINUE_KEY, "Continue"},
    {&appmain_mcb::same_key, UIU_EVENT_SAME_KEY, "SameKey"},
    {&appmain_mcb::min_key, UIU_EVENT_MIN_KEY, "MinKey"},
    {&appmain_mcb::key_rest, UIU_EVENT_KEY_REST, "Key Rest"},
};

mxp_tcb* main_tid = nullptr;

void appmain_event_handler(const appmain_msg& message) {
  const SpyKey spy = main_mcb.mcb_spy_sm;
  if (const int waiting = cm_message_count(); waiting > 0) {
    Xspy(spy, SPY_EVENT, "[MCU]: current main qid count = %d\n", waiting);
  }
  switch (message.event) {
    case EVENT_UIU: {
      Xspy(spy, SPY_EVENT, "==> EVENT_UIU");
      if (main_mcb.mcb_boot_key != BOOT_KEY_NONE) return uiu_menu_message(message);
      return uiu_action_api(message.kind, message.key, message.argument);
    }
    case EVENT_NETWORK:
      Xspy(spy, SPY_EVENT, "==> EVENT_NETWORK");
      return handle_network_notice(message);
    default:
      Xspy(spy, SPY_MINOR, "MAIN: ******* Unknown Event(%d) **********", message.event);
  }
}

void appmain_task(std::uintptr_t /*argument*/) {
  for (;;) {
    // The queue is created after its owner; its first message says that it is there.
    mxp_events matched = 0;
    XevWait(kMessageWaiting, MXP_WAIT_ANY, port::WAIT_FOREVER, &matched);
    while (const auto message = receive_message<appmain_msg>(main_qid)) {
      appmain_event_handler(*message);
    }
  }
}

void create_key_timer(const KeyTimerRow& row) {
  uiu_key_timer& key_timer = main_mcb.*row.timer;
  key_timer = {.message = {.event = EVENT_UIU, .kind = row.event}};
  const auto message = reinterpret_cast<mxp_word>(&key_timer.message);
  if (XtmrCreate(0, main_qid, message, &key_timer.timer) != MXP_OK) {
    port::logMsg("UIU %s Timer Init Failed.\n", row.name);
  }
}

}  // namespace

int appmain_task_create() {
  if (const int rc = XtCreate({"MAIN", 3, 16384}, appmain_task, 0, &main_tid); rc != MXP_OK) {
    port::logMsg("MAIN Task: Failed. rc = %d\n", rc);
  }
  const mxp_queue_attr queue{"MAIQ", kQueueDepth, main_tid, kMessageWaiting};
  if (const int rc = XqCreate(queue, &main_qid); rc != MXP_OK) {
    port::logMsg("MAIN Queue Task: Failed. rc = %d", rc);
  }
  for (const KeyTimerRow& row : kKeyTimers) create_key_timer(row);
  main_mcb.mcb_main_ready = true;
  return 1;
}

int appmain_task_delete() {
  if (main_tid == nullptr) return 0;
  main_mcb.mcb_main_ready = false;
  const int rc = XtDelete(std::exchange(main_tid, nullptr));
  // They come from fixed pools, which a few restarts would otherwise empty.
  for (const KeyTimerRow& row : kKeyTimers) {
    mxp_timer* const timer = std::exchange((main_mcb.*row.timer).timer, nullptr);
    if (timer != nullptr) XtmrDelete(timer);
  }
  if (main_qid != nullptr) XqDelete(std::exchange(main_qid, nullptr));
  return rc;
}

int appmain_timer_start(uiu_key_timer& timer, std::uint16_t milliseconds, std::uint16_t reload) {
  return XtmrStart(timer.timer, port::ms_to_ticks(milliseconds), reload);
}

int appmain_timer_abort(uiu_key_timer& timer) {
  return XtmrAbort(timer.timer);
}

}  // namespace orv
