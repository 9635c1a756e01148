// The messages of the main task's queue.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace orv {

/// Only the first and the last are queued: the requests between them are direct calls.
enum appmain_event : std::uint8_t {
  EVENT_UIU = 0,
  EVENT_DSP = 1,
  EVENT_RTP = 2,
  EVENT_RTCP = 3,
  EVENT_LCD = 4,
  EVENT_LED = 5,
  EVENT_NETWORK = 7,
};

enum network_event : std::uint8_t {
  NETWORK_EVENT_LINK = 0,          ///< With a `link_port` and a `link_state`.
  NETWORK_EVENT_PPPOE = 2,         ///< With a `pppoe_failure`.
  NETWORK_EVENT_IP_CONFLICT = 3,   ///< With the other station's MAC address as text.
  NETWORK_EVENT_MAC_CONFLICT = 4,  ///< Likewise.
  NETWORK_EVENT_IP_CHANGED = 5,
  NETWORK_EVENT_CONFLICT_RELEASE = 6,
};

enum link_port : std::uint8_t { LINK_PORT_LAN = 0, LINK_PORT_PC = 1 };
/// Every state but `LINK_UP` counts as down.
enum link_state : std::uint8_t { LINK_UP = 0, LINK_DOWN = 1 };
enum pppoe_failure : std::uint8_t { PPPOE_LINK_FAIL = 0, PPPOE_AUTH_FAIL = 1 };

struct appmain_msg {
  appmain_event event = EVENT_UIU;
  std::uint8_t kind = 0;  ///< A `uiu_event` or a `network_event`.

  // EVENT_UIU
  std::uint8_t key = 0;
  std::uint32_t argument = 0;
  /// The tick at which it was sent: a key's own time, however long it then waits in the queue.
  std::uint32_t sent_at = 0;

  // EVENT_NETWORK
  std::uint8_t port = 0;
  std::uint8_t state = 0;
  base::FixedText<87> text = {};
};

}  // namespace orv
