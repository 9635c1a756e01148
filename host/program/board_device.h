// The keypad, the hook and the watchdog as parts of the program.
#pragma once

#include "host/board/board.h"
#include "host/program/device.h"
#include "host/program/reset.h"

namespace host {

class BoardDevice : public Device {
 public:
  BoardDevice(const Start& start, BoardKind kind)
      : board_(kind, [](Board::Reset cause) {
          reset_board(cause == Board::Reset::chip ? ResetCause::chip : ResetCause::watchdog);
        }) {
    board_.hold(start.hold);
    board_.set_hook(lifted_);
  }

  bool on_key(std::string_view name, bool down) override { return board_.set_key(name, down); }

  bool on_hook(bool lifted) override {
    lifted_ = lifted;
    board_.set_hook(lifted);
    return true;
  }

  void before_reset(ResetCause /*cause*/) override { keep_number("hook", lifted_ ? 1 : 0); }

 private:
  Board board_;
  bool lifted_ = kept_number("hook") == 1;
};

}  // namespace host
