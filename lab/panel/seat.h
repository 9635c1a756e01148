// One telephone on the front panel, and the hand that works it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "lab/panel/faceplate.h"
#include "lab/telephone.h"

namespace lab {

/// Long enough for the key scan, and well short of a long press.
inline constexpr Time kShortPress{80};

class Seat {
 public:
  /// `status` says in a word or two how the telephone stands; it may be empty.
  Seat(Agenda& agenda, Telephone& phone, std::string title, std::function<std::string()> status);

  /// Presses a key for a set time, or moves the handset, once all earlier taps are done. A typist
  /// is faster than the telephone's debouncing, and a terminal does not say when a key is let go.
  void tap(const Cap& cap, Time held);
  /// For the mouse, which does. The shortest click still lasts long enough to be seen.
  void hold(const Cap& cap);
  void release();

  [[nodiscard]] Telephone& phone() const { return phone_; }
  [[nodiscard]] const std::string& title() const { return title_; }
  [[nodiscard]] std::string status() const { return status_ ? status_() : ""; }
  /// The keys that this model has.
  [[nodiscard]] const std::vector<const Cap*>& caps() const { return caps_; }
  [[nodiscard]] const Cap* pressed() const { return pressed_; }
  [[nodiscard]] bool is_lifted() const { return lifted_; }

 private:
  struct Tap {
    const Cap* cap;
    Time held;
  };

  void move_on();
  void begin(const Tap& tap);

  Telephone& phone_;
  std::string title_;
  std::function<std::string()> status_;
  std::vector<const Cap*> caps_;
  std::deque<Tap> taps_;
  const Cap* pressed_ = nullptr;
  bool lifted_ = false;
  bool holding_ = false;
  Timer timer_;
};

}  // namespace lab
