// The driver of the two MACs.
#include "host/net/drivers/end_device.h"
#include "host/net/net_task.h"
#include "port/console.h"

namespace port {

using host::Controller;
using host::ethernet;
using host::Jack;
using host::net::fail;

namespace {

struct ForcedMode {
  std::uint32_t flag;
  unsigned phy_modes;
};

constexpr ForcedMode kForcedModes[] = {
    {kCpmacNegotiate, kPhyNegotiateAll}, {kCpmac10Half, kPhy10Half},   {kCpmac10Full, kPhy10Full},
    {kCpmac100Half, kPhy100Half},        {kCpmac100Full, kPhy100Full},
};

bool is_mac(const EndDevice* device) {
  return EndDevice::is_loaded(device) && device->controller() != Controller::switch_host_port;
}

Jack jack_of(const EndDevice& device) {
  return device.controller() == Controller::mac0 ? Jack::lan : Jack::pc;
}

}  // namespace

EndDevice* cpmacLoad(int unit, base::MacAddress address, const EndHooks& hooks) {
  if (unit != 0 && unit != 1) return nullptr;
  return EndDevice::load(unit == 0 ? Controller::mac0 : Controller::mac1, address,
                         {.receive = hooks.receive});
}

bool cpmacLinkUp(EndDevice* device) {
  return is_mac(device) && ethernet().link(jack_of(*device)).up;
}

int cpmacShow(EndDevice* device) {
  if (!is_mac(device)) return fail(Errno::invalid_id);
  printf("%s%d: address %s, ", device->name.c_str(), device->unit,
         device->address().text().c_str());
  if (const host::Ethernet::Link link = ethernet().link(jack_of(*device)); link.up) {
    printf("%d Mbit/s %s duplex\n", link.fast ? 100 : 10, link.full_duplex ? "full" : "half");
  } else {
    printf("no link\n");
  }
  const EndDevice::Counters& frames = device->counters();
  printf("frames: %u sent, %u received, %u dropped\n", frames.sent, frames.received,
         frames.dropped);
  return OK;
}

int cpmacPrivateFlags(EndDevice* device, std::uint32_t flags) {
  if (!is_mac(device)) return fail(Errno::invalid_id);
  const auto* const mode =
      std::ranges::find(kForcedModes, flags & ~kCpmacClearFlags, &ForcedMode::flag);
  if (mode == std::end(kForcedModes)) return fail(Errno::invalid);
  const bool clear = (flags & kCpmacClearFlags) != 0;
  ethernet().offer_modes(jack_of(*device), clear ? kPhyNegotiateAll : mode->phy_modes);
  return OK;
}

}  // namespace port
