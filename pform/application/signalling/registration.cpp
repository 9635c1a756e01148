// The course of a registration, from the first request to the next server.
#include "pform/application/signalling/registration.h"

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/router.h"
#include "pform/application/core/server_list.h"
#include "pform/application/dsp/rtp/qos_monitor.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/application/signalling/hot_desk.h"
#include "pform/application/signalling/link_test.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/signalling/phone_start.h"
#include "pform/application/signalling/primary_server.h"
#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/transport.h"
#include "pform/application/signalling/wide_messages.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/application/ui/led_task.h"
#include "port/console.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr int kRequestsPerServer = 3;
constexpr port::Ticks kPauseBeforeRefusal = 200;

/// The message that carries the first section of the initial download.
constexpr std::uint8_t LARGE_PHONE_DB0 = 9;

using Line = base::FixedText<24>;

void show_connect_screen() {
  const SoftwareVersion version = software_version();
  full_display_lcd(Line::format("V%02d.%02d-Connect", version.hundreds, version.units),
                   kp_mcb.server_ip);
}

void clear_counts() {
  kp_mcb.auth_fail_count = 0;
  kp_mcb.retry_count_shown = 0;
  kp_mcb.link_fail_count = 0;
}

/// Decides where the next request goes and in which form, and shows that.
void prepare_retry() {
  const bool give_up = kp_mcb.auth_fail_count % kRequestsPerServer == 0;
  if (!give_up && !kp_mcb.hotdesk_login_sent) {
    full_display_lcd(Line::format("Retry Count : %d", kp_mcb.retry_count_shown), kp_mcb.server_ip);
    return;
  }
  if (give_up) {
    current_server_index = next_server_check(current_server_index);
    retarget();
    kp_mcb.auth_fail_count = 0;
  }
  kp_mcb.hotdesk_login_sent = false;
  forget_dialect();
  show_connect_screen();
}

}  // namespace

void begin_registration() {
  kp_mcb.link_test_ttl = kDefaultLinkTestSeconds;
  kp_mcb.auth_success = false;
  kp_mcb.wqn_port = kNoWqnPort;
  clear_counts();
  cm_send_to_lcd_message(LCD_MSG_SPOT_ENABLE, LCD_SPOT_FORBID);
  if (kp_mcb.wan_link) show_connect_screen();

  if (isHotdeskMode()) {
    auth_timer.stop();
    show_login_screen();
    return;
  }
  auth_timer.start(kp_mcb.phone_start_time);
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: Protocol : HXR");
  // Were the dialect still taken as known, a KP refusal would read as an HXR order to upgrade.
  if (!kp_is_hxr()) forget_dialect();
  kp_fn_wide_phone_start();
  state_timer.start(state_timer_period);
}

void retry_registration() {
  if (kp_mcb.auth_success) return;
  alive_timer.stop();
  auth_timer.start(kp_mcb.phone_start_time);
  ++kp_mcb.auth_fail_count;
  ++kp_mcb.retry_count_shown;
  if (kp_mcb.wan_link) prepare_retry();
  kp_fn_wide_phone_start();
}

void complete_registration() {
  auth_timer.stop();
  cm_send_to_lcd_message(LCD_MSG_SPOT_ENABLE, LCD_SPOT_ALLOW);
  kp_mcb.auth_success = true;
  kp_mcb.initial_data_done = true;
  kp_mcb.hotdesk_protocol = PROTOCOL_KP;
  clear_counts();
  key_led_all_modify(LED_DARK);
  save_current_server_index(current_server_index);
  send_link_test();
  watch_primary_server();
}

void show_refusal(std::string_view first, std::string_view second) {
  port::taskDelay(kPauseBeforeRefusal);
  port::printf("%s[%d] verchk_err_cnt=%d\n", __func__, __LINE__, kp_mcb.verchk_err_cnt);
  full_display_lcd(first, second);
}

void drop_registration() {
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_TIME_OFF);
  cm_send_to_lcd_message(LCD_MSG_SPOT_ENABLE, LCD_SPOT_FORBID);
  // No order will come to end this call's quality report, which would take in the next call's.
  qos_monitor_close();
  kp_stop_voice();
  silence_telephone();
  main_mcb.mcb_headset = false;
  kp_mcb.auth_success = false;
  kp_mcb.auth_fail_count = 0;
  auth_timer.start(kp_mcb.phone_start_time);
  forget_dialect();

  if (kp_mcb.wan_link) current_server_index = next_server_check(current_server_index);
  if (kp_mcb.primary_answered) current_server_index = kPrimaryServer;
  if (current_server_index == kPrimaryServer && primary_timer.is_active()) {
    primary_timer.stop();
    port::printf("[%s: %d] primary_svr_check_tmrid stopped !!!\n", __func__, __LINE__);
  }
  retarget();
  show_connect_screen();
  kp_fn_wide_phone_start();
}

void kp_fn_large_initial_ind(const ServerMessage& message) {
  if (message.u8(0) == 0) kp_report_message(KP_EVENT_DATA_REQ);
}

// This telephone keeps none of the download's sections, so the first is always the one it lacks.
void request_initial_data() {
  if (!kp_mcb.initial_data_done) kp_fn_wide_data_req(LARGE_PHONE_DB0);
}

void retarget() {
  getServer();
  aim_at_server();
}

void forget_dialect() {
  kp_mcb.proto_search = false;
  kp_mcb.protocol = PROTOCOL_HXR;
}

void silence_telephone() {
  kp_tone_off(0);
  kp_ring_off(0);
  key_led_all_modify(LED_DARK);
}

}  // namespace orv
