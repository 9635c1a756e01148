// The Ethernet drivers as this board loads them, and raw sending through them. Tasks only.
#pragma once

#include "port/ethernet.h"
#include "port/ethernet_switch.h"

namespace orv {

inline constexpr int kLanMacUnit = 0;
inline constexpr int kPcMacUnit = 1;
inline constexpr int kSwitchUnit = 3;

/// The 802.1X group address.
inline constexpr base::MacAddress dot_1x_daddr{{0x01, 0x80, 0xC2, 0x00, 0x00, 0x03}};

/// The switch driver, once it is loaded.
extern port::EndDevice* dhcpc_end_obj;

/// The load routines for `port::muxDevLoad`. They give the drivers their addresses and hooks.
port::EndDevice* eSwitch_END_load(port::EndInitText& text);
port::EndDevice* cpmacEndLoad(port::EndInitText& text);

/// Keeps the external watchdog fed while the driver is taken down with interrupts locked.
int eSwitch_p_END_unload(port::EndDevice* device);

/// MAC unit 0 or 1; null when it is not loaded.
port::EndDevice* getEndObj(int unit);

// The sends take a whole frame, copy it, never wait, and return 0 or -1.

/// A frame to `dot_1x_daddr` leaves by both external ports.
int eSwitch_p_END_send(port::EndDevice* device, base::Bytes frame);
/// A mask of 0 leaves the choice of ports to the switch.
int eSwitch_p_END_send_directed(port::EndDevice* device, base::Bytes frame, port::PortMask ports);
int cpmac_p_END_send(port::EndDevice* device, base::Bytes frame);

}  // namespace orv
