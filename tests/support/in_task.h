// Runs part of a test on the simulated processor, in this process.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/kernel/simulation.h"
#include "port/task.h"

namespace tests {

/// Powers the processor on afresh, at 500 ticks a second, and runs `body` as a task of priority 100
/// to its end. The test fails if that takes longer than `patience` of simulated time. Whatever an
/// earlier test left running on the processor is gone first, as after a power cut.
inline void in_task(std::function<void()> body, host::Time patience = std::chrono::hours(1)) {
  static std::function<void()> script;
  static bool finished = false;
  host::power_off();
  script = std::move(body);
  finished = false;
  const auto root = [] {
    port::sysClkRateSet(500);
    port::sysClkEnable();
    port::taskPrioritySet(port::taskIdSelf(), 100);
    script();
    finished = true;
    host::shorten_run(host::now());
  };
  host::power_on(
      host::Time{}, [] {}, root);
  host::run_until(patience);
  EXPECT_TRUE(finished) << "the task never reached its end";
}

}  // namespace tests
