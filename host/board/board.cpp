// The circuit board: its devices, the hook switch and the external watchdog.
#include "host/board/board.h"

#include "host/board/chip.h"
#include "host/board/keypad.h"
#include "host/board/timer16.h"

namespace host {
namespace {

constexpr int kHookGpio = 0;
constexpr int kWatchdogGpio = 51;
constexpr Time kWatchdogPatience = std::chrono::milliseconds(1600);

}  // namespace

BoardKind board_kind(std::string_view image_name, std::string_view board_type_setting) {
  if (image_name == "ORV7730M") return BoardKind::orv7730m;
  return board_type_setting == "7750K" ? BoardKind::orv7750k : BoardKind::orv7740k;
}

struct Board::Devices {
  Keypad keypad;
  Alarm watchdog;
  Timer16 timer0{port::kTimer0};
  Timer16 timer1{port::kTimer1};
};

Board::Board(BoardKind kind, std::function<void(Reset)> on_reset)
    : devices_(new Devices{Keypad(kind), Alarm([on_reset] { on_reset(Reset::watchdog); })}) {
  // The watchdog sleeps until its line first moves.
  chip().gpio.watch(
      kWatchdogGpio, [this](bool /*level*/) { devices_->watchdog.set_in(kWatchdogPatience); },
      this);
  chip().reset_lines.on_chip_reset([on_reset = std::move(on_reset)] { on_reset(Reset::chip); });
}

Board::~Board() {
  chip().gpio.forget(this);
  chip().reset_lines.on_chip_reset({});
}

bool Board::set_key(std::string_view cap, bool down) {
  return devices_->keypad.set_key(cap, down);
}

void Board::hold(BootKey key) {
  devices_->keypad.hold(key);
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the hook is this board's.
void Board::set_hook(bool lifted) {
  chip().gpio.pull_low(kHookGpio, lifted);
}

}  // namespace host
