// Key timing in service and in the boot menus.
#include "pform/application/core/key_actions.h"

#include <optional>
#include <utility>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/main_task.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/application/signalling/adapters.h"
#include "pform/application/signalling/hot_desk.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/ui/key_codes.h"
#include "pform/application/ui/menus.h"
#include "port/clock.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint16_t kLongPressMs = 420;
constexpr std::uint16_t kRepeatMs = 300;
constexpr std::uint16_t kSameKeyMs = 100;
constexpr std::uint16_t kClearLineMs = 1000;
constexpr std::uint16_t kKeyRestMs = 100;

// Timers

void start(uiu_key_timer& timer, std::uint8_t key, std::uint16_t milliseconds) {
  timer.running = true;
  timer.message.key = key;
  appmain_timer_start(timer, milliseconds);
}

void stop(uiu_key_timer& timer) {
  if (std::exchange(timer.running, false)) appmain_timer_abort(timer);
}

/// An expiry can be queued behind the release that stops its timer, and even behind the next press.
bool is_stale(const uiu_key_timer& timer) {
  mxp_timer_state state{};
  XtmrInquiry(timer.timer, &state);
  return !timer.running || state == mxp_timer_state::running;
}

// Kinds of key

bool is_volume_key(std::uint8_t key) {
  return key == UIU_KEY_VOLUME_UP || key == UIU_KEY_VOLUME_DOWN;
}

bool is_arrow(std::uint8_t key) {
  return key >= UIU_KEY_UP && key <= UIU_KEY_RIGHT;
}

bool repeats(std::uint8_t key) {
  return key <= UIU_KEY_VOLUME_DOWN || key == UIU_KEY_CALL || is_arrow(key);
}

bool has_long_press(std::uint8_t key) {
  return repeats(key) || key == UIU_KEY_CANCEL;
}

/// Keys that nobody means to press twice in a tenth of a second.
bool has_guard(std::uint8_t key) {
  return key == UIU_KEY_CALL || !has_long_press(key);
}

// In service

/// The press that the same-key guard dropped. Keys are reported on release, so that goes too.
std::uint8_t dropped_key = kNoLastKey;

void click(std::uint8_t key, bool on) {
  if (!is_volume_key(key)) kp_tone_dtmf(0, on);
}

bool is_logged_out() {
  return main_mcb.mcb_hotdesk_mode == HOTDESK_LOGGED_OUT;
}

bool login_screen_takes_keys() {
  const menu_state state = menu_get_state();
  return is_logged_out() && state >= UIU_MENU_IDLE_MODE_DUPLICATE_ID &&
         state <= UIU_MENU_IDLE_MODE_CONFIRM;
}

void on_login_key_down(std::uint8_t key) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "EXTENSION LOGIN");
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "EXTENSION LOGIN menu_state(%d)%%", menu_get_state());
  if (!login_screen_takes_keys()) return;
  click(key, true);
  menu_idlemode_keydown(key);
}

void on_key_down(std::uint8_t key) {
  // What is typed at the login screens is a password, so those keys are not traced.
  if (is_logged_out()) return on_login_key_down(key);
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[MCU]: Key Down(%d)", key);
  if (main_mcb.same_key.running && key == main_mcb.last_key) {
    Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[MCU]: same key(%d) pressed in the 100ms... key ignored",
         key);
    stop(main_mcb.same_key);
    dropped_key = key;
    return;
  }
  click(key, true);
  kpi_uiu_report_key_down(key);
  if (has_long_press(key) && !main_mcb.long_key.running) {
    start(main_mcb.long_key, key, kLongPressMs);
  }
}

void on_key_up(std::uint8_t key) {
  if (has_long_press(key)) {
    stop(main_mcb.long_key);
    stop(main_mcb.continue_key);
  }
  click(key, false);
  if (login_screen_takes_keys()) return menu_idlemode_keyup(key);
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[MCU]: Key Up event(%d)", key);

  const bool was_dropped = std::exchange(dropped_key, kNoLastKey) == key;
  const bool was_held = std::exchange(main_mcb.long_press_reported, false);
  if (!was_dropped && (kp_is_hxr() || !was_held)) kpi_uiu_report_key_up(key);

  if (has_guard(key)) {
    main_mcb.last_key = key;
    start(main_mcb.same_key, key, kSameKeyMs);
  } else {
    stop(main_mcb.same_key);
  }
}

void on_hook(bool off_hook) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "%s", off_hook ? "[MCU]: Hook Off." : "[MCU]: Hook On.");
  main_mcb.mcb_hook_off = off_hook;
  if (kp_is_hxr() || !main_mcb.mcb_headset) kpi_uiu_report_hook(off_hook);
}

void on_long_press(std::uint8_t key) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[MCU]: Longkey Press.(%d)", key);
  if (is_stale(main_mcb.long_key)) return;
  main_mcb.long_key.running = false;
  kpi_uiu_report_key_longpress(key);
  main_mcb.long_press_reported = true;
  start(main_mcb.continue_key, key, kRepeatMs);
}

void on_repeat(std::uint8_t key) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "Long Repeated(%d)", key);
  if (is_stale(main_mcb.continue_key) || !repeats(key)) return;
  start(main_mcb.continue_key, key, kRepeatMs);
  kpi_uiu_report_key_continpress(key);
}

void on_guard_end() {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[MCU]: timeout for same key check");
  main_mcb.same_key.running = false;
  main_mcb.last_key = kNoLastKey;
}

void open_login_screen() {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[MCU]: ORV_IDLE_MODE");
  main_mcb.mcb_hotdesk_mode = HOTDESK_LOGGED_OUT;
  kp_mcb.hotdesk_login_sent = false;
  kp_mcb.retry_count_shown = 0;
  const std::string_view refusal =
      std::exchange(main_mcb.mcb_hotdesk_dup_id, false)
          ? "DUPLICATED ID"
          : login_refusal_text(std::exchange(main_mcb.mcb_hotdesk_result, 0));
  refusal.empty() ? menu_open(UIU_MENU_IDLE_MODE_LOGIN) : menu_open_login_refusal(refusal);
}

// In the boot menus

/// Whether the menu was given the last press, and so is owed its release.
bool press_is_valid = false;

void press_in_menu(std::uint8_t key) {
  if (main_mcb.mcb_boot_key == BOOT_KEY_SETUP) menu_setup_keydown(key);
  if (main_mcb.mcb_boot_key == BOOT_KEY_LINK_TEST) menu_eim_keydown(key);
}

/// When the key event being handled was sent, and when the last release that began a rest was.
std::optional<std::uint32_t> event_sent_at;
std::optional<std::uint32_t> rest_began_at;

/// A menu's pause can hold a release in the queue, so that its rest begins late; a press that came
/// after the rest was over, as the person made it, is taken all the same.
bool came_after_rest() {
  return event_sent_at && rest_began_at &&
         *event_sent_at - *rest_began_at >=
             static_cast<std::uint32_t>(port::ms_to_ticks(kKeyRestMs));
}

void on_menu_key_down(std::uint8_t key) {
  if (!main_mcb.short_key.running) start(main_mcb.short_key, key, kClearLineMs);
  press_is_valid = !main_mcb.key_rest.running || came_after_rest();
  if (!press_is_valid) return;
  if (main_mcb.mcb_boot_key != BOOT_KEY_DIAGNOSE) return press_in_menu(key);
  main_mcb.menu_key_swallowed = !main_mcb.diagnose_menu;
  if (main_mcb.diagnose_menu) menu_diag_keydown(key);
}

void on_menu_key_up(std::uint8_t key) {
  stop(main_mcb.short_key);
  if (!std::exchange(press_is_valid, false)) return;
  switch (main_mcb.mcb_boot_key) {
    case BOOT_KEY_DIAGNOSE:
      if (!std::exchange(main_mcb.menu_key_swallowed, false)) menu_diag_keyup(key);
      break;
    case BOOT_KEY_SETUP:
      menu_setup_keyup(key);
      break;
    case BOOT_KEY_LINK_TEST:
      menu_eim_keyup(key);
      break;
    default:
      port::printf("check boot menu\n");
      return;
  }
  start(main_mcb.key_rest, key, kKeyRestMs);
  rest_began_at = event_sent_at;
}

void on_menu_key_held(std::uint8_t key) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "Long Cancel");
  if (!is_stale(main_mcb.short_key) && menu_is_delete_key(key)) press_in_menu(UIU_KEY_CLEAR);
}

/// The set-up menus take passwords, which a trace of their keys would spell out.
void trace_menu_key(const char* what, std::uint8_t key) {
  const bool may_be_secret = main_mcb.mcb_boot_key == BOOT_KEY_SETUP && dialpad_key(key);
  if (!may_be_secret) Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "%s(%d)", what, key);
}

void uiu_timer_test() {
  stop(main_mcb.same_key);
}

}  // namespace

void uiu_action_api(std::uint8_t event, std::uint8_t key, std::uint32_t /*argument*/) {
  Xspy(main_mcb.mcb_spy_sm, SPY_ENTER, "uiu_action_api()");
  switch (event) {
    case UIU_EVENT_KEY_DOWN:
      return on_key_down(key);
    case UIU_EVENT_KEY_UP:
      return on_key_up(key);
    case UIU_EVENT_HOOK_OFF:
      return on_hook(true);
    case UIU_EVENT_HOOK_ON:
      return on_hook(false);
    case UIU_EVENT_LONG_KEY:
      return on_long_press(key);
    case UIU_EVENT_CONTINUE_KEY:
      return on_repeat(key);
    case UIU_EVENT_SAME_KEY:
      return on_guard_end();
    case UIU_EVENT_MIN_KEY:
      return;
    case ORV_IDLE_MODE:
      return open_login_screen();
    default:
      port::logMsg("????? UIU Task: unknown message(eventid:%d, keyId:%d) \n\n", event, key);
  }
}

void uiu_menu_message(const appmain_msg& message) {
  event_sent_at = message.sent_at;
  uiu_menu_api(message.kind, message.key, message.argument);
  event_sent_at.reset();
}

void uiu_menu_api(std::uint8_t event, std::uint8_t key, std::uint32_t /*argument*/) {
  Xspy(main_mcb.mcb_spy_sm, SPY_ENTER, "uiu_menu_api()");
  switch (event) {
    case UIU_EVENT_KEY_DOWN:
      trace_menu_key("Key Down", key);
      return on_menu_key_down(key);
    case UIU_EVENT_KEY_UP:
      trace_menu_key("Key Up", key);
      return on_menu_key_up(key);
    case UIU_EVENT_SHORT_KEY:
      return on_menu_key_held(key);
    case UIU_EVENT_KEY_REST:
      trace_menu_key("REST Minimum Pressed", key);
      main_mcb.key_rest.running = false;
      return;
    default:
      port::printf("uiu menu: unknown message(eventid: %d)\n", event);
  }
}

SHELL_ROUTINE(uiu_timer_test);

}  // namespace orv
