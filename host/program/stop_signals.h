// The signals that switch a telephone off.
#pragma once

#include "host/program/watch.h"

namespace host {

/// Turns SIGINT, SIGTERM, SIGHUP and SIGQUIT into input, so that the program ends between two runs
/// with its files whole. One that comes during a reset waits for the next start.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// As of the last `Watch::serve_input`.
  [[nodiscard]] bool has_come() const { return has_come_; }
  /// Asks the kernel, for work that goes on for long without a wait.
  static bool is_pending();

 private:
  int descriptor_;
  bool has_come_ = false;
  Watch watch_;
};

}  // namespace host
