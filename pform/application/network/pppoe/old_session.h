// Ending the PPPoE session that the last start left behind, so that the concentrator admits a new
// one.
#pragma once

#include <cstdint>

#include "base/address.h"

namespace orv {

/// The sender and the session of the last PPPoE frame. "tNetTask" writes them.
inline base::MacAddress DESTINATION_MAC;
inline std::uint16_t PPPoE_Session = 0;

/// Saves those two as PPPOE_DESTMAC and PPPOE_SESSION. It may wait for the flash.
void set_pppoe_info_for_fast_connection();
/// Reads them back, for `close_old_pppoe_connection`. One that is missing or damaged is zero.
void get_pppoe_info_for_fast_connection();

/// Sends an LCP Terminate-Request and a PADT, and waits for no answer.
void close_old_pppoe_connection();

}  // namespace orv
