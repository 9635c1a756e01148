// The PPPoE client in "tNetTask": between an Ethernet device, the IP stack and the firmware.
#pragma once

#include "host/net/ppp/client.h"
#include "port/ethernet.h"
#include "port/ppp.h"

namespace host::ppp {

/// Dials, as soon as the pace of dialling allows. There is one connection at a time: this fails
/// while another is open, or when the device's PPPoE frames are taken.
int open_connection(port::PppStackId stack, port::EndDevice* device, Settings settings,
                    const port::PppUpcalls& upcalls);
/// Hangs up. The upcall `closed` follows.
int close_connection();
/// From `open_connection` until just before the upcall `closed`.
bool has_connection();

}  // namespace host::ppp
