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
  // Every file and device that the options name is opened before the flash is written, so that a
  // start that is refused leaves the flash file as it was, or unmade. The flash is locked first,
  // so that a second telephone on it refuses before it touches the other files.
  auto flash = std::make_unique<FlashDevice>(start);
  auto cables = std::make_unique<Cables>(start);
  auto dsp = make_dsp_device(start);

  // The flash, and the boot loader that reads it.
  flash->power_on();
  const BoardKind board = board_kind(start.image, flash->setting("BOARD_TYPE"));
  const LcdKind lcd = lcd_kind(flash->setting("LCD_TYPE"));
  devices.push_back(std::move(flash));

  // The keypad, the hook and the watchdog.
  add<BoardDevice>(devices, start, board);

  // The display and the lamps.
  add<DisplayDevice>(devices, board, lcd);

  // The Ethernet ports.
  devices.push_back(std::move(cables));

  // The DSP and its sound.
  devices.push_back(std::move(dsp));
}

}  // namespace host
