// The telephone's messages to its call server, other than registration requests and link tests.
//
// Any task may send one; it waits a tick. Each returns 1, or 0 when the message did not leave.
#pragma once

#include <cstdint>

namespace orv {

enum class WideEvent : std::uint8_t {
  function_key = 0,
  hook_off = 1,
  hook_on = 2,
  digit = 4,
  long_press = 0x29,
  repeat = 0x2A,
};

/// A digit also goes to the far end as an RFC 2833 event, when the server has asked for that.
int kp_fn_wide_event_data(WideEvent type, std::uint8_t code);
int kp_fn_wide_upgrade_lock(bool lock);
/// Asks for the section of the initial download that the large message `section_id` carries.
int kp_fn_wide_data_req(std::uint8_t section_id);
int kp_fn_wide_logout_resp();
int kp_fn_wide_rr_msg();

}  // namespace orv
