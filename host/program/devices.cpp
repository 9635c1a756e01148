// The parts list of the board.
#include <utility>

#include "host/dsp/dsp_device.h"
#include "host/program/board_device.h"
#include "host/program/cables/cables.h"
#include "host/program/device.h"
#include "host/program/display_device.h"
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
  // The flash, and the boot loader that reads it.
  const auto& flash = add<FlashDevice>(devices, start);

  // The keypad, the hook and the watchdog.
  const BoardKind board = board_kind(start.image, flash.setting("BOARD_TYPE"));
  add<BoardDevice>(devices, start, board);

  // The display and the lamps.
  add<DisplayDevice>(devices, board, lcd_kind(flash.setting("LCD_TYPE")));

  // The Ethernet ports.
  add<Cables>(devices, start);

  // The DSP and its sound.
  devices.push_back(make_dsp_device(start));
}

}  // namespace host
