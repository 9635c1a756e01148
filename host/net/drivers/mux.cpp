// The MUX: loads the drivers, finds them by name, and binds protocols to them.
#include "host/net/drivers/end_device.h"
#include "host/net/net_task.h"
#include "host/net/stack/interface.h"

namespace port {

using host::Controller;
using host::net::fail;

EndDevice* muxDevLoad(int unit, EndLoadRoutine load, std::string_view load_string) {
  EndInitText name;
  load(name);
  if (name.empty() || endFindByName(name, unit) != nullptr) return nullptr;

  auto text = EndInitText::format("%d:", unit);
  text.append(load_string);
  EndDevice* const device = load(text);
  if (device == nullptr) return nullptr;
  device->name = name;
  device->unit = unit;
  return device;
}

int muxDevStart(EndDevice* device) {
  if (!EndDevice::is_loaded(device)) return fail(Errno::invalid_id);
  device->start();
  return OK;
}

EndDevice* endFindByName(std::string_view name, int unit) {
  for (const auto controller : {Controller::mac0, Controller::mac1, Controller::switch_host_port}) {
    EndDevice* const device = EndDevice::loaded(controller);
    if (device != nullptr && device->name == name && device->unit == unit) return device;
  }
  return nullptr;
}

int muxBind(EndDevice* device, std::uint16_t ether_type, MuxReceiver receive) {
  if (!EndDevice::is_loaded(device)) return fail(Errno::invalid_id);
  if (receive == nullptr) return fail(Errno::invalid);
  return device->protocols.emplace(ether_type, receive).second ? OK : fail(Errno::address_in_use);
}

int muxUnbind(EndDevice* device, std::uint16_t ether_type) {
  if (!EndDevice::is_loaded(device)) return fail(Errno::invalid_id);
  return device->protocols.erase(ether_type) != 0 ? OK : fail(Errno::invalid);
}

int endSend(EndDevice* device, base::Bytes frame) {
  return EndDevice::is_loaded(device) ? device->send(frame) : fail(Errno::invalid_id);
}

int endUnload(EndDevice* device, void (*keep_alive)()) {
  if (!EndDevice::is_loaded(device)) return fail(Errno::invalid_id);
  keep_alive();
  device->stop();
  keep_alive();
  host::net::detach_interface(*device);
  keep_alive();
  device->unload();
  return OK;
}

}  // namespace port
