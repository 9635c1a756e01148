// Hot-desk login and logout, between the login screens and the server.
#include "pform/application/signalling/hot_desk.h"

#include <algorithm>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/router.h"
#include "pform/application/core/server_list.h"
#include "pform/application/signalling/message.h"
#include "pform/application/signalling/phone_start.h"
#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/wide_messages.h"
#include "pform/application/ui/key_codes.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/application/ui/menus.h"
#include "port/console.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr port::Ticks kPauseBeforeOffer = 250;
constexpr port::Ticks kKeysBlocked = 2500;

struct LoginRefusal {
  std::uint8_t code;
  std::string_view text;
};

constexpr LoginRefusal kLoginRefusals[] = {
    {17, "DEFAULT PASSWORD"},
    {18, "USER IS BUSY"},
    {19, "COS_LIMIT ERROR"},
    {20, "CANNOT LOGOUT"},
};

void kp_phonestart_from_idlemode() {
  if (kp_mcb.hotdesk_login_sent && main_mcb.mcb_hotdesk_mode == HOTDESK_LOGGED_OUT &&
      isHotdeskMode()) {
    port::printf("%s phonestart skip!!  [%d] [%d]\n", __func__, kp_mcb.hotdesk_login_sent,
                 main_mcb.mcb_hotdesk_mode);
    return;
  }
  auth_timer.start(kp_mcb.phone_start_time);
  kp_mcb.protocol = kp_mcb.hotdesk_protocol;
  kp_mcb.hotdesk_login_sent = true;
  kp_fn_wide_phone_start();
  state_timer.start(state_timer_period);
}

}  // namespace

std::string_view login_refusal_text(std::uint8_t code) {
  const LoginRefusal* const row = std::ranges::find(kLoginRefusals, code, &LoginRefusal::code);
  return row == std::end(kLoginRefusals) ? std::string_view{} : row->text;
}

void show_login_screen() {
  main_mcb.mcb_hotdesk_mode = HOTDESK_LOGGED_OUT;
  cm_send_to_uiu_message(ORV_IDLE_MODE);
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_TIME_OFF);
}

void log_in(Login kind) {
  kp_mcb.forced_login = kind == Login::forced;
  getHotdeskLoginInfo();
  if (kind == Login::forced) full_display_lcd("Wait A Moment !!", "Extension Login...");
  kp_mcb.auth_success = false;
  kp_phonestart_from_idlemode();
}

void pause_for_login() {
  alive_timer.stop();
  auth_timer.stop();
  menu_set_state(UIU_MENU_IDLE_MODE_LOGIN);
}

void offer_forced_login() {
  main_mcb.mcb_hotdesk_mode = HOTDESK_LOGGED_OUT;
  port::taskDelay(kPauseBeforeOffer);
  kp_report_message(KP_EVENT_LOGIN_SCREEN);
  show_login_screen();
}

void hold_login_after_refusal() {
  port::printf("kp_mcb.verchk_err_cnt=%d\n", kp_mcb.verchk_err_cnt);
  kp_mcb.verchk_err_cnt = 0;
  kp_report_message(KP_EVENT_LOGIN_SCREEN);
  idlemodeKeyBlock = true;
  port::taskDelay(kKeysBlocked);
  idlemodeKeyBlock = false;
  show_login_screen();
  port::printf("%s Ver Chk Error occur %d times.\n", __func__, kp_mcb.verchk_err_cnt);
}

void kp_fn_large_logout_req(const ServerMessage& message) {
  port::printf("%s[%d] \n", __func__, __LINE__);
  if (!isHotdeskMode()) {
    port::printf("Hotdesk function disabled...skip logout request !!\n");
  } else if (message.u8(0) != 0) {
    kp_mcb.hotdesk_login_sent = false;
    kp_report_message(KP_EVENT_LOGIN_SCREEN);
    show_login_screen();
    kp_fn_wide_logout_resp();
  }
}

void kp_fn_large_logout_resp(const ServerMessage& /*message*/) {
  port::printf("%s[%d] \n", __func__, __LINE__);
}

}  // namespace orv
