// The table of signalling events, and the actions of the key, hook and network events.
#include "pform/application/signalling/state_machine.h"

#include <algorithm>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/core/router.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/signalling/aom_setup.h"
#include "pform/application/signalling/hot_desk.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/signalling/link_test.h"
#include "pform/application/signalling/primary_server.h"
#include "pform/application/signalling/protocol_keys.h"
#include "pform/application/signalling/registration.h"
#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/wide_messages.h"
#include "port/console.h"
#include "port/task.h"

namespace orv {
namespace {

using Event = const kp_event_msg&;

constexpr std::uint8_t kSetPathUpAgain = 1;
constexpr port::Ticks kHangUpSettling = 100;
constexpr port::Ticks kHookFlash = 10;

void report(WideEvent type, std::uint32_t code = 0) {
  if (kp_mcb.auth_success) kp_fn_wide_event_data(type, static_cast<std::uint8_t>(code));
}

void on_hook_on() {
  kp_mcb.hook_status = false;
  report(WideEvent::hook_on);
  dsp_tone_off(0);
  port::taskDelay(kHangUpSettling);
  cm_send_to_dsp_message(DSP_EVENT_MODE, DSP_EVENT_MODE_SPEAKER, kSetPathUpAgain);
}

// A call holds a failing registration. Its server may never order the speaker or the headset off,
// so the next two do that for it: otherwise the call could not end.

void on_hook_off() {
  kp_mcb.hook_status = true;
  if (registration_is_failing() && main_mcb.mcb_speaker) {
    main_mcb.mcb_speaker = false;
    port::printf("Hook off: speaker mode conversation end!!!\n");
  }
  cm_send_to_dsp_message(DSP_EVENT_MODE, DSP_EVENT_MODE_HANDSET, kSetPathUpAgain);
  report(WideEvent::hook_off);
}

void end_hands_free_call() {
  if (main_mcb.mcb_speaker && main_mcb.mcb_rtp_run) {
    main_mcb.mcb_speaker = false;
    port::printf("speaker mode conversation end!!!\n");
  } else if (main_mcb.headset_call) {
    main_mcb.headset_call = false;
    port::printf("Headset mode conversation end!!!\n");
  }
}

void on_function_key(Event event) {
  const bool hangs_up = event.id == KP_KEY_SPEAKER || event.id == KP_KEY_END;
  if (hangs_up && kp_mcb.auth_success && registration_is_failing()) end_hands_free_call();
  report(WideEvent::function_key, event.id);
}

/// Lifting and replacing the handset makes the server draw its screen over the notice.
void on_conflict_release() {
  kp_mcb.network_error = false;
  kp_fn_wide_event_data(WideEvent::hook_off, 0);
  port::taskDelay(kHookFlash);
  kp_fn_wide_event_data(WideEvent::hook_on, 0);
}

/// An action that needs nothing of its event.
template <void (*action)()>
void just(Event /*event*/) {
  action();
}

struct Transition {
  kp_event event;
  void (*action)(Event);
  /// For the trace, as is the remark.
  const char* name = nullptr;
  const char* remark = nullptr;
};

constexpr Transition kTransitions[] = {
    {KP_IDLE, just<begin_registration>, "KP_IDLE"},
    {KP_EVENT_PHONE_START_TIMER, just<retry_registration>, "KP_EVENT_PHONE_START_TIMER"},
    {KP_EVENT_PHONE_START_SUCCESS, just<complete_registration>, "KP_EVENT_PHONE_START_SUCCESS"},
    {KP_EVENT_AUTH_ERROR, [](Event event) { show_refusal(event.text1, event.text2); },
     "KP_EVENT_AUTH_ERROR"},
    {KP_EVENT_LINK_TEST_TIMER, just<on_link_test_due>, "KP_EVENT_LINK_TEST_TIMER"},
    {KP_EVENT_LINK_TEST_SUCCESS, just<on_link_test_answered>, "KP_EVENT_LINK_TEST_SUCCESS"},
    {KP_EVENT_LINK_TEST_FAIL, nullptr, nullptr, "fail link_status in the LARGE_LINK_TEST"},
    {KP_EVENT_DATA_REQ, just<request_initial_data>, "KP_EVENT_DATA_REQ"},

    {KP_EVENT_HOOK_ON, just<on_hook_on>, "KP_EVENT_HOOK_ON"},
    {KP_EVENT_HOOK_OFF, just<on_hook_off>, "KP_EVENT_HOOK_OFF"},
    {KP_EVENT_KEY_FUNCTION, on_function_key, "KP_EVENT_KEY_FUNCTION"},
    {KP_EVENT_KEY_DIGIT, [](Event event) { report(WideEvent::digit, event.id); },
     "KP_EVENT_KEY_DIGIT"},
    {KP_EVENT_KEY_LONG, [](Event event) { report(WideEvent::long_press, event.id + KP_KEY_HELD); },
     "KP_EVENT_KEY_LONG"},
    {KP_EVENT_KEY_REPEAT, [](Event event) { report(WideEvent::repeat, event.id + KP_KEY_HELD); },
     "KP_EVENT_KEY_REPEAT"},

    {KP_EVENT_WAN_DOWN, [](Event) { kp_mcb.wan_link = false; }, nullptr, "WAN DISCONNECT !!!"},
    {KP_EVENT_WAN_UP, [](Event) { kp_mcb.wan_link = true; }, nullptr, "WAN CONNECTTED !!!"},
    {KP_EVENT_IP_CONFLICT, [](Event) { kp_mcb.network_error = true; }, nullptr,
     "NETWORK ERROR(IP Conflict) !!!"},
    {KP_EVENT_IP_CONFLICT_RELEASE, just<on_conflict_release>, nullptr, "IP CONFLICT RELEASE !!!"},
    {KP_EVENT_STATE_CHECK_TIMER, [](Event) { state_timer.start(state_timer_period); }},

    {KP_IP_AOM_SETUP_REQ, just<begin_aom_setup>, "KP_IP_AOM_SETUP_REQ"},
    {KP_EVENT_AOM_SETUP_SUCCESS, just<complete_aom_setup>},
    {KP_EVENT_AOM_SETUP_TIMER, just<retry_aom_setup>},

    {KP_EVENT_PRIMARY_SERVER_CHECK_TIMER, just<check_primary_server>},
    {KP_EVENT_PRIMARY_SERVER_ALIVE, just<return_to_primary_server>},

    {KP_EVENT_LOGIN_SCREEN, just<pause_for_login>},
    {KP_EVENT_FORCED_LOGIN, [](Event) { log_in(Login::forced); }},
    {KP_EVENT_IDLE_MODE_LOGIN, [](Event) { log_in(Login::plain); }},
};

}  // namespace

void kp_msg_tx_event_handler(const kp_event_msg& event) {
  const Transition* const row = std::ranges::find(kTransitions, event.event, &Transition::event);
  if (row == std::end(kTransitions)) {
    Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: ******* Unknown Event **********");
    return;
  }
  if (row->name != nullptr) Xspy(kp_mcb.spy_key, SPY_EVENT, "KP:       <======== %s", row->name);
  if (row->remark != nullptr) Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: %s", row->remark);
  if (row->action != nullptr) row->action(event);
}

}  // namespace orv
