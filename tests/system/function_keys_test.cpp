// The smaller models report their function keys under the codes of the 7750K's next column.
#include "tests/support/registered.h"

namespace tests {
namespace {

// Checks the key codes that reach the server, once for each dialect. One test presses F01 on three
// models, the other feeds a range of codes to the shell of a 7730M. Both read the code from the
// second byte of an event report's payload, where a shifted key stands seven higher.
class FunctionKeys : public testing::WithParamInterface<lab::Dialect>, public WithCallServer {
 protected:
  FunctionKeys() : WithCallServer({.dialect = GetParam(), .runs_calls = false}) {}

  int code_of_first_key(int number, const lab::TelephoneSetup& setup) {
    lab::Telephone& phone = start_registered(number, setup);
    phone.press("F01");
    phone.switch_off();
    return server.reports(lab::kEventReport).back().payload.at(1);
  }
};
INSTANTIATE_TEST_SUITE_P(Both, FunctionKeys, kDialects, dialect_name);

TEST_P(FunctionKeys, AreShiftedOnThe7740KAndInKpOnThe7730M) {
  constexpr int kF01 = 16;
  constexpr int kF08 = 23;
  EXPECT_EQ(code_of_first_key(201, {}), kF01);
  // Shifted in both dialects: 16 + 7 = 23.
  EXPECT_EQ(code_of_first_key(202, {.settings = {{"BOARD_TYPE", "7740K"}}}), kF08);
  EXPECT_EQ(code_of_first_key(203, {.image = "orv7730m"}),
            GetParam() == lab::Dialect::kp ? kF08 : kF01);
}

TEST_P(FunctionKeys, OnThe7730MOnlyItsSevenKeysAreShiftedAndNoOtherCode) {
  // Codes reach the server as events from 16 on for F01 (code 64).
  constexpr int kFirstCode = 64;
  constexpr int kLastCode = 84;
  constexpr int kFirstEvent = 16;
  lab::Telephone& phone = start_registered(201, {.image = "orv7730m"});
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    server.forget_reports();
    phone.shell("key_down_report " + std::to_string(code));
    lab.run(50ms);
    phone.shell("key_up_report " + std::to_string(code) + ", 200");
    lab.run(300ms);
    // Codes 64 to 70 are shifted, so 64 arrives as 64 + 7 - 64 + 16 = 23. Code 71 is not, and
    // arrives as 23 too.
    const bool shifted = GetParam() == lab::Dialect::kp && code < kFirstCode + 7;
    const auto reports = server.reports(lab::kEventReport);
    // Press and release together make a single event.
    ASSERT_EQ(reports.size(), 1) << code;
    EXPECT_EQ(reports[0].payload.at(1), code + (shifted ? 7 : 0) - kFirstCode + kFirstEvent)
        << code;
  }
}

}  // namespace
}  // namespace tests
