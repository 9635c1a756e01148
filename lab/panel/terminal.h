// The terminal, in the hands of curses for as long as this object lives.
#pragma once

namespace lab {

/// The terminal is restored on every way out: a return, an exception, a signal or a crash.
class Terminal {
 public:
  /// Throws `std::runtime_error` when there is no terminal that curses can use.
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  /// Whether standard input and output are both a terminal.
  static bool is_present();
  /// Whether a signal has asked the program to end.
  static bool stop_requested();
};

}  // namespace lab
