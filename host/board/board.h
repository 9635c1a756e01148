// The circuit board, as the program around it sees it: keys, hook and resets.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "host/kernel/simulation.h"

namespace host {

enum class BoardKind { orv7730m, orv7740k, orv7750k };

/// The board that an image is on: `port::kImage.name`, and the setting BOARD_TYPE at power-on.
BoardKind board_kind(std::string_view image_name, std::string_view board_type_setting);

enum class BootKey { none, diagnose, setup, linktest };

/// Puts the chip, its timers, the keypad, the hook switch and the external watchdog on the bus.
/// The flash, the display, the lamps, the DSP and the Ethernet ports are models of their own.
class Board {
 public:
  enum class Reset { chip, watchdog };

  /// `on_reset` is called from a bus access or an alarm. It should end the run; the firmware does
  /// nothing more that matters.
  Board(BoardKind kind, std::function<void(Reset)> on_reset);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  /// Presses or releases the key with that cap. Returns false when this board has none.
  bool set_key(std::string_view cap, bool down);

  /// Holds a key from power-on until the firmware has looked for it. Call it before the first run.
  void hold(BootKey key);

  /// The handset is down until this says otherwise.
  void set_hook(bool lifted);

 private:
  struct Devices;
  std::unique_ptr<Devices> devices_;
};

}  // namespace host
