// The front panel: telephones in the terminal, worked by keyboard and mouse.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "lab/lab.h"
#include "lab/panel/seat.h"

namespace lab {

class Panel {
 public:
  /// The lab must be on the real clock. `notice` is shown whenever there is nothing else to say.
  Panel(Lab& lab, std::string notice);

  /// Two telephones fit 80 columns.
  void add(Telephone& phone, std::string title, std::function<std::string()> status = {});

  /// Takes over the terminal, and runs the lab until the user quits.
  void run();

 private:
  enum class Mode { keys, long_press, power, console };

  void take_input();
  void on_key(int key);
  void on_panel_key(int key);
  void on_console_key(int key);
  void on_power_key(int key);
  void on_mouse();
  void on_click(int row, int column);
  void draw();
  [[nodiscard]] std::string_view notice() const;
  [[nodiscard]] Seat& chosen() { return seats_[chosen_]; }

  Lab& lab_;
  std::string notice_;
  std::deque<Seat> seats_;
  std::vector<std::string> help_;
  std::size_t chosen_ = 0;
  Mode mode_ = Mode::keys;
  bool quitting_ = false;
};

}  // namespace lab
