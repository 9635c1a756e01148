// The boot menus and the hot-desk login screens, as the rest of the telephone sees them.
//
// A key press draws the screen that the key leads to, and its release moves the state there. The
// key handlers take a `uiu_keyid` and run in the main task.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "pform/application/ui/menu_state.h"

namespace orv {

/// Returns `MENU_STATE`.
menu_state menu_get_state();
/// Moves to a state without drawing, with an empty input line and a list's first item marked.
/// Returns 1.
int menu_set_state(menu_state state);
/// Draws a state's screen and moves there: the first screen of a boot menu, or with
/// `UIU_MENU_IDLE_MODE_LOGIN` the model's login prompt.
void menu_open(menu_state state);
/// Shows why a login was refused, above the choice to force it, and waits for that choice.
void menu_open_login_refusal(std::string_view reason);

/// True for the keys that, held, clear the input line: pass `UIU_KEY_CLEAR` as a press then.
bool menu_is_delete_key(std::uint8_t key);

/// The self test.
void menu_diag_keydown(std::uint8_t key);
void menu_diag_keyup(std::uint8_t key);

/// The set-up key's menus: the configuration menu, the easy wizard or the add-on module's set-up,
/// whichever the state belongs to.
void menu_setup_keydown(std::uint8_t key);
void menu_setup_keyup(std::uint8_t key);

/// The Ethernet link test.
void menu_eim_keydown(std::uint8_t key);
void menu_eim_keyup(std::uint8_t key);

/// The hot-desk login.
void menu_idlemode_keydown(std::uint8_t key);
void menu_idlemode_keyup(std::uint8_t key);

/// What the user has entered for an add-on module.
struct IpAomInfo {
  std::uint8_t net_mode = 0;  ///< 0 gives it the address below, 1 makes it use DHCP.
  std::uint8_t second_mode = 0;
  base::FixedText<15> address;
  base::FixedText<15> netmask;
  base::FixedText<15> gateway;
  base::FixedText<15> server;
  base::FixedText<16> id;
  base::FixedText<8> password;
  base::FixedText<8> port;
};
extern IpAomInfo g_IpAomInfoSet;

}  // namespace orv
