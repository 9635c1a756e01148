// Keeps what the console prints, for a test that runs the firmware in this process.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "host/program/events.h"

namespace tests {

/// What the console shows while it listens. One listens at a time.
class Console : host::Events {
 public:
  Console() { host::report_events_to(this); }
  ~Console() override { host::report_events_to(nullptr); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// What it has printed since the last call.
  std::string take() { return std::exchange(printed_, {}); }

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
};

}  // namespace tests
