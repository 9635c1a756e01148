// Every fiftieth end of a voice session asks the signalling client to renew its socket.
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kRenewed = "kp signal port closed. and start";

class MediaSignal : public Registered {
 protected:
  MediaSignal() : Registered({.runs_calls = false}) {}

  void talk_and_stop(int sessions) {
    for (int session = 0; session < sessions; ++session) {
      order({lab::order::start_media(lab::Dialect::kp, {}, {kServerAddress, 9100}),
             lab::order::stop_media()});
    }
  }

  std::string check() { return phone().shell("kp_check_signal"); }
};

TEST_F(MediaSignal, IsRaisedByEveryFiftiethStopOfASessionThatRan) {
  talk_and_stop(49);
  for (int stop = 0; stop < 3; ++stop) order(lab::order::stop_media());
  EXPECT_THAT(check(), Not(HasSubstr(kRenewed))) << "a stop without a session counts for nothing";

  talk_and_stop(1);
  EXPECT_THAT(check(), HasSubstr(kRenewed));
  EXPECT_THAT(check(), Not(HasSubstr(kRenewed))) << "the signal is taken once";

  talk_and_stop(49);
  EXPECT_THAT(check(), Not(HasSubstr(kRenewed))) << "the count starts again";
  talk_and_stop(1);
  EXPECT_THAT(check(), HasSubstr(kRenewed));
  EXPECT_TRUE(comes_to_print(phone(), "2. open  : kp_mcb.kp_phone_sock_fd"));
}

}  // namespace
}  // namespace tests
