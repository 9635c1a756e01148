// Hot-desk login: a user's own extension at any telephone.
#pragma once

#include <cstdint>

namespace orv {

/// The values of `mcb_hotdesk_mode`.
enum hotdesk_state : std::uint8_t {
  HOTDESK_OFF = 0,
  HOTDESK_LOGGED_OUT = 1,
  HOTDESK_LOGGED_IN = 2,
};

/// The login screens ignore keys while this is set, for some seconds after a refusal.
inline bool idlemodeKeyBlock = false;

}  // namespace orv
