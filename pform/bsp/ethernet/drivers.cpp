// The Ethernet drivers as this board loads them, and raw sending through them.
#include "pform/bsp/ethernet/drivers.h"

#include "pform/bsp/ethernet/link.h"
#include "pform/bsp/ethernet/receive_hooks.h"
#include "pform/bsp/mac_address.h"
#include "pform/bsp/watchdog.h"
#include "port/chip.h"
#include "port/interrupt.h"

namespace orv {
namespace {

/// On this chip the switch's host port goes by the name of a MAC.
constexpr int kVariantWithoutEswName = 13;

}  // namespace

port::EndDevice* dhcpc_end_obj = nullptr;

port::EndDevice* eSwitch_END_load(port::EndInitText& text) {
  if (text.empty()) {
    text = port::tnetv1050_chip_variant() == kVariantWithoutEswName ? "cpmac" : "esw";
    return nullptr;
  }
  port::EndDevice* const device =
      port::eswLoad(sysEnetAddrGet(kSwitchUnit), {.receive = eSwitch_hal_receive,
                                                  .receive_reserved = eSwitch_hal_receiveSS,
                                                  .phy_changed = store_phy_status});
  if (device != nullptr) dhcpc_end_obj = device;
  return device;
}

port::EndDevice* cpmacEndLoad(port::EndInitText& text) {
  if (text.empty()) {
    text = "cpmac";
    return nullptr;
  }
  const int unit = base::leading_number(text);
  return port::cpmacLoad(unit, sysEnetAddrGet(unit), {.receive = DDA_cpmacNetRxMultipleCb});
}

int eSwitch_p_END_unload(port::EndDevice* device) {
  const port::InterruptLock lock;
  return port::endUnload(device, [] { watchdog_toggle(); });
}

port::EndDevice* getEndObj(int unit) {
  return port::endFindByName("cpmac", unit);
}

int eSwitch_p_END_send(port::EndDevice* device, base::Bytes frame) {
  const bool to_authenticator = base::ByteReader(frame).array<6>() == dot_1x_daddr.bytes;
  return eSwitch_p_END_send_directed(device, frame,
                                     to_authenticator ? port::kLanPortMask | port::kPcPortMask : 0);
}

int eSwitch_p_END_send_directed(port::EndDevice* device, base::Bytes frame, port::PortMask ports) {
  return ports == 0 ? port::endSend(device, frame) : port::eswSendDirected(device, frame, ports);
}

int cpmac_p_END_send(port::EndDevice* device, base::Bytes frame) {
  return port::endSend(device, frame);
}

}  // namespace orv
