// Standard input and output as the far end of the serial console.
#pragma once

#include <optional>
#include <string_view>

#include "host/program/watch.h"

namespace host {

/// Passes standard input to the console. While it lives, a terminal there neither echoes nor
/// gathers lines, for the console does both.
class Terminal {
 public:
  /// `sole_input` says that nothing else can type, so the console's input ends when this one does.
  explicit Terminal(bool sole_input);
  ~Terminal() { restore(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  static void print(std::string_view text);

  /// Leaves the terminal as it was found. Safe in a signal handler.
  static void restore();

 private:
  void read_input();

  bool sole_input_;
  std::optional<Watch> watch_;
};

}  // namespace host
