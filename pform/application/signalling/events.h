// The events that drive the signalling client, and how they reach its task.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace orv {

enum kp_event : std::uint16_t {
  KP_IDLE = 0,
  KP_EVENT_PHONE_START_TIMER = 1,
  KP_EVENT_PHONE_START_SUCCESS = 2,
  KP_EVENT_AUTH_ERROR = 3,
  KP_EVENT_LINK_TEST_TIMER = 4,
  KP_EVENT_LINK_TEST_SUCCESS = 5,
  KP_EVENT_LINK_TEST_FAIL = 6,
  KP_EVENT_DATA_REQ = 7,
  KP_EVENT_HOOK_ON = 8,
  KP_EVENT_HOOK_OFF = 9,
  KP_EVENT_KEY_FUNCTION = 10,
  KP_EVENT_KEY_DIGIT = 11,
  KP_EVENT_KEY_LONG = 12,
  KP_EVENT_KEY_REPEAT = 13,
  KP_EVENT_WAN_DOWN = 14,
  KP_EVENT_WAN_UP = 15,
  KP_EVENT_IP_CONFLICT = 16,
  KP_EVENT_IP_CONFLICT_RELEASE = 17,
  KP_EVENT_STATE_CHECK_TIMER = 18,
  KP_IP_AOM_SETUP_REQ = 19,
  KP_EVENT_AOM_SETUP_SUCCESS = 20,
  KP_EVENT_AOM_SETUP_TIMER = 21,
  KP_EVENT_PRIMARY_SERVER_CHECK_TIMER = 22,
  KP_EVENT_PRIMARY_SERVER_ALIVE = 23,
  KP_EVENT_LOGIN_SCREEN = 24,
  KP_EVENT_FORCED_LOGIN = 25,
  KP_EVENT_IDLE_MODE_LOGIN = 26,
};

struct kp_event_msg {
  kp_event event = KP_IDLE;
  std::uint32_t id = 0;  ///< The protocol's code for the key, in key events.
  std::uint32_t value = 0;
  base::FixedText<29> text1;  ///< The two display lines of a refusal.
  base::FixedText<29> text2;
};

/// Queues an event. Any task may call it; it never waits.
/// Returns 0, and the event is lost, before the client has started or while 50 are waiting.
int kp_report_message(kp_event event, std::uint32_t id = 0, std::uint32_t value = 0,
                      std::string_view text1 = {}, std::string_view text2 = {});

}  // namespace orv
