// Hot-desk login: a user's own extension at any telephone.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv {

class ServerMessage;

/// The values of `mcb_hotdesk_mode`.
enum hotdesk_state : std::uint8_t {
  HOTDESK_OFF = 0,
  HOTDESK_LOGGED_OUT = 1,
  HOTDESK_LOGGED_IN = 2,
};

/// The login screens ignore keys while this is set, for some seconds after a refusal.
inline bool idlemodeKeyBlock = false;

/// What the login screen says for a result code; empty for one that is not about the login.
std::string_view login_refusal_text(std::uint8_t code);

/// Logs the user out, and has the main task draw the login screen.
void show_login_screen();

// The actions of events, in the task "KPTX".

/// A forced login takes the extension from the telephone where it is in use.
enum class Login { plain, forced };
void log_in(Login kind);
/// Sends nothing more until the user has logged in.
void pause_for_login();

// In the receive task. The first two hold it, for half a second and for five.

/// Shows the refusal that `main_mcb` holds, and the choice to log in all the same.
void offer_forced_login();
/// Leaves the refusal on the display, with the keys blocked, and then starts again.
void hold_login_after_refusal();
void kp_fn_large_logout_req(const ServerMessage& message);
void kp_fn_large_logout_resp(const ServerMessage& message);

}  // namespace orv
