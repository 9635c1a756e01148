// The parts list of the board.
#include <utility>

#include "host/dsp/dsp_device.h"
#include "host/program/cables/cables.h"
#include "host/program/device.h"
#include "host/program/flash_device.h"

namespace host {
namespace {

/// Returns the new device, for those after it that are wired to it.
template <class Model, class... Arguments>
Model& add(Devices& devices, Arguments&&... arguments) {
  auto device = std::make_unique<Model>(std::forward<Arguments>(arguments)...);
  Model& model = *device;
  devices.push_back(std::move(device));
  return model;
}

}  // namespace

void make_devices(const Start& start, Devices& devices) {
  // The chip, with its memory, pins and timers.

  // The flash, and the boot loader that reads it.
  [[maybe_unused]] const auto& flash = add<FlashDevice>(devices, start);

  // The keypad, the hook and the watchdog.

  // The display and the lamps.

  // The Ethernet ports.
  add<Cables>(devices, start);

  // The DSP and its sound.
  devices.push_back(make_dsp_device(start));
}

}  // namespace host
