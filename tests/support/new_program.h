// Runs part of a test in a program of its own, started afresh.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace tests {

/// Runs `body` in a new copy of this test program, which starts with every firmware global as a
/// start leaves it. For what a start builds once and then only adds to (the section map, the
/// command and trace-key tables), which a second start in the same process would find changed.
inline void in_a_new_program(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "")
      << "a check failed in the new program";
}

}  // namespace tests
