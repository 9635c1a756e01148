// Every fiftieth end of a voice session asks the signalling client to renew its socket.
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::HasSubstr;
using testing::Not;

// Starts and stops voice sessions by order and checks when the telephone raises its signal to
// renew the signalling socket. The signal is looked for in two ways, by a shell routine called
// once and by a task that looks every 2 s, and either way finding it also takes it.
constexpr const char* kRenewed = "kp signal port closed. and start";

class MediaSignal : public Registered {
 protected:
  // The server leaves calls alone, so each start and stop comes from the test and the count stays
  // exact.
  MediaSignal() : Registered({.runs_calls = false}) {}

  void talk_and_stop(int sessions) {
    for (int session = 0; session < sessions; ++session) {
      order({lab::order::start_media(lab::Dialect::kp, {}, {kServerAddress, 9100}),
             lab::order::stop_media()});
    }
  }

  // Not a mere query: a check that finds the signal clears it, so a second check in a row finds
  // nothing.
  std::string check() { return phone().shell("kp_check_signal"); }
};

TEST_F(MediaSignal, IsRaisedByEveryFiftiethStopOfASessionThatRan) {
  // 49 sessions plus three idle stops make 52 stops. If idle stops counted, the signal would be up
  // already.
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

// A developer may leave a task at the console that looks for the signal every 2 s and, at each
// one, starts the receive task anew.
TEST_F(MediaSignal, TheCheckTaskRenewsTheReceiveTaskAtEachSignalInItsTurn) {
  constexpr std::string_view kRenewing = "^^^^^^^^^ kp_signal_check_task ^^^^^^^^^^^^^\n";
  const auto renewals = [&] {
    std::size_t count = 0;
    for (std::size_t at = phone().console().find(kRenewing); at != std::string::npos;
         at = phone().console().find(kRenewing, at + 1)) {
      ++count;
    }
    return count;
  };
  // Raises the signal by hand, so the task finds it at its very first look.
  phone().shell("rtp_set_media_signal 1");
  phone().type("kp_signal_check_task\n");
  const lab::Time typed = lab.now();
  ASSERT_TRUE(comes_to_print(phone(), kRenewing, 3s));
  const lab::Time first = lab.now();
  EXPECT_THAT(first - typed, testing::AllOf(testing::Ge(2s), testing::Le(2002ms)));

  talk_and_stop(49);
  lab.run(5s);
  EXPECT_EQ(renewals(), 1U) << "the signal is taken once";
  talk_and_stop(1);
  ASSERT_TRUE(lab.run_until([&] { return renewals() == 2; }, 3s));
  // The distance from the first renewal must be a whole number of 2 s periods, so the stop itself
  // does not wake the task.
  EXPECT_EQ((lab.now() - first) % 2s, 0ms) << "it looks in its turn";
  lab.run(10s);
  EXPECT_EQ(renewals(), 2U);
  // A display order that still arrives shows that the new receive task is at work.
  server.send(address_of(201), lab::order::show("Still heard", ""));
  EXPECT_TRUE(comes_to_show(phone(), "Still heard", 1s));
}

}  // namespace
}  // namespace tests
