// The hot-desk login screens: a user's id and password, for the signalling client to try.
#include "pform/application/signalling/events.h"
#include "pform/application/signalling/hot_desk.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/menu/dialogues.h"
#include "pform/application/ui/menu/position.h"
#include "pform/application/ui/menus.h"
#include "pform/bsp/env/environment.h"
#include "pform/models/model.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr std::size_t kPasswordDigits = 4;

void show(std::string_view first, std::string_view second) {
  KPLCD_Cursor_Set(false);
  full_display_lcd(first, second);
}

/// The input follows its prompt on the first line.
void show_input(const MenuPosition& position) {
  const bool secret = position.state == UIU_MENU_IDLE_MODE_PW;
  base::FixedText<31> line = secret ? "PASSWORD:" : "USER ID:";
  line.append(position.input.shown(secret));
  const LcdLock lock;
  full_display_lcd(line, model().menu_keys.confirm_prompt);
  KPLCD_XY_Set(lcd_screen_column(line.size()), 0);
  KPLCD_Cursor_Set(true);
}

void ask_for(menu_state input_state, std::string_view text = {}) {
  const MenuPosition to{.state = input_state, .input = InputLine(text)};
  show_input(to);
  move_on_release({to});
}

void start_again() {
  show_login_prompt();
  move_on_release({{UIU_MENU_IDLE_MODE_LOGIN}});
}

/// Returns false when the key leaves the input.
bool edit(std::uint8_t key) {
  InputLine& input = menu_position.input;
  if (key == UIU_KEY_END || (menu_is_delete_key(key) && !input.erase())) return false;
  if (menu_is_delete_key(key) || input.type(Editor::digits, key)) show_input(menu_position);
  return true;
}

void on_refusal(std::uint8_t key) {
  if (key == UIU_KEY_DIGIT_1) {
    move_on_release(
        {{UIU_MENU_IDLE_MODE_FORCED}, [] { kp_report_message(KP_EVENT_FORCED_LOGIN); }});
  } else if (key == UIU_KEY_DIGIT_2) {
    start_again();
  }
}

void on_id(std::uint8_t key) {
  const InputText& id = menu_position.input.value();
  if (key == model().menu_keys.confirm && !id.empty()) {
    sys_setenv("HOTDESK_ID", id);
    sys_setenv("PHONE_ID", id);
    ask_for(UIU_MENU_IDLE_MODE_PW);
  } else if (!edit(key)) {
    start_again();
  }
}

void on_password(std::uint8_t key) {
  const InputText& password = menu_position.input.value();
  const bool complete = password.size() == kPasswordDigits;
  if (complete && numberpad_key(key)) {
    port::printf("[%s: %d] password: 4 digits...\n", "menu_idlemode_keydown", __LINE__);
  } else if (complete && key == model().menu_keys.confirm) {
    sys_setenv("HOTDESK_PW", password);
    sys_setenv("PHONE_PASS", password);
    show("EXT. ID LOGIN?", model().menu_keys.confirm_prompt);
    move_on_release({{UIU_MENU_IDLE_MODE_CONFIRM}});
  } else if (!edit(key)) {
    ask_for(UIU_MENU_IDLE_MODE_ID, env_text("HOTDESK_ID"));
  }
}

void on_confirmation(std::uint8_t key) {
  if (key == model().menu_keys.confirm) {
    show("Wait A Moment !!", "Extension Login...");
    move_on_release({.action = [] { kp_report_message(KP_EVENT_IDLE_MODE_LOGIN); }});
  } else if (menu_is_delete_key(key) || key == UIU_KEY_END) {
    start_again();
  }
}

bool is_blocked(const char* handler, int line, std::uint8_t key) {
  if (idlemodeKeyBlock) {
    // A user who was refused may be typing the password again already.
    if (numberpad_key(key)) key = UIU_KEY_NONE;
    port::printf("[Block Idle mode Key operation] %s[%d] keyid=%d, MENU_STATE=%x\n", handler, line,
                 key, menu_position.state);
  }
  return idlemodeKeyBlock;
}

}  // namespace

void show_login_prompt() {
  show("To Login", model().menu_keys.confirm_prompt);
}

void menu_open_login_refusal(std::string_view reason) {
  show(reason, "LOGIN:1 CANCEL:2");
  menu_set_state(UIU_MENU_IDLE_MODE_DUPLICATE_ID);
}

void menu_idlemode_keydown(std::uint8_t key) {
  if (is_blocked(__func__, __LINE__, key) || !begin_key(key)) return;
  switch (menu_position.state) {
    case UIU_MENU_IDLE_MODE_DUPLICATE_ID:
      return on_refusal(key);
    case UIU_MENU_IDLE_MODE_LOGIN:
      if (key == model().menu_keys.confirm) ask_for(UIU_MENU_IDLE_MODE_ID);
      return;
    case UIU_MENU_IDLE_MODE_ID:
      return on_id(key);
    case UIU_MENU_IDLE_MODE_PW:
      return on_password(key);
    case UIU_MENU_IDLE_MODE_CONFIRM:
      return on_confirmation(key);
    default:
      return;
  }
}

void menu_idlemode_keyup(std::uint8_t key) {
  if (!is_blocked(__func__, __LINE__, key)) finish_key();
}

}  // namespace orv
