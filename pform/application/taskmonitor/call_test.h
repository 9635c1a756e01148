// The automatic call test, the auto-answer test, and their counters. They act as a user would, by
// reporting keys to the signalling client.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv {

/// Times are in milliseconds.
struct CallTestPlan {
  /// 0 calls another telephone; anything else, a test device.
  int test_mode;
  int setup_time;
  int comm_time;
  int idle_time;
};

/// Calls the number again and again, in the task "CALLTS". Returns 0, or -1 for a refused plan.
int start_call_test(std::string_view number, const CallTestPlan& plan);
/// With 0, ends the test after the present call.
void orv_test_start(std::uint32_t value);

/// Counts a media start.
void increse_total_call();

inline constexpr std::uint8_t LCS_RING = 1;

/// Tells the auto-answer test of an event, if it is on. Never waits. Returns 0 when it is lost.
int lcs_send_message(std::uint8_t event);

}  // namespace orv
