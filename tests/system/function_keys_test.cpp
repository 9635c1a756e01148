// The smaller models report their function keys under the codes of the 7750K's next column.
#include "tests/support/registered.h"

namespace tests {
namespace {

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
  EXPECT_EQ(code_of_first_key(202, {.settings = {{"BOARD_TYPE", "7740K"}}}), kF08);
  EXPECT_EQ(code_of_first_key(203, {.image = "orv7730m"}),
            GetParam() == lab::Dialect::kp ? kF08 : kF01);
}

}  // namespace
}  // namespace tests
