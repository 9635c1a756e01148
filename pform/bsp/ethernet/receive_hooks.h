// What the telephone does to received frames before the stack sees them. All run in "tNetTask".
#pragma once

#include "port/ethernet.h"

namespace orv {

/// The switch driver's hook. Until DHCP has a lease, it turns a reply to this telephone into a
/// broadcast and drops ARP. It also notices when a station gives a disputed address up.
bool eSwitch_hal_receive(port::EndDevice* device, base::MutableBytes frame);

/// Passes 802.1X between the LAN and the PC, which the switch itself does not.
void eSwitch_hal_receiveSS(base::Bytes frame, unsigned port_mask);

/// The MAC drivers' hook. It notes the stations on the PC side that ask for DHCP.
bool DDA_cpmacNetRxMultipleCb(port::EndDevice* device, base::MutableBytes frame);

}  // namespace orv
