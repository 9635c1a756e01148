// The display and the lamps, reporting what they show.
#pragma once

#include "host/board/lamps.h"
#include "host/board/lcd.h"
#include "host/program/device.h"

namespace host {

class DisplayDevice : public Device {
 public:
  DisplayDevice(BoardKind board, LcdKind lcd)
      : lcd_(lcd, [](const LcdLines& lines) { events().lcd(lines); }),
        lamps_(board, [](const std::string& name, int colour) { events().lamp(name, colour); }) {}

 private:
  Lcd lcd_;
  Lamps lamps_;
};

}  // namespace host
