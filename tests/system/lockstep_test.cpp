// The lab's hold on its telephones: time that they share, and one that dies.
#include <csignal>

#include "tests/support/registered.h"

namespace tests {
namespace {

using Lockstep = SystemTest;

TEST_F(Lockstep, AnEchoThroughTwoTelephonesTakesTheSameTimeHoweverLongTheQuietBeforeIt) {
  lab::Telephone& near = start({.settings = static_address({10, 0, 0, 11})});
  lab.run(1234ms);
  lab::Telephone& far = start({.settings = static_address({10, 0, 0, 12})});
  lab::IpHost asker(near.pc(), {10, 0, 0, 1});
  const lab::IpHost answerer(far.pc(), {10, 0, 0, 2});
  lab.lan().impair({.delay = 20ms});
  lab.run(5s);
  asker.ping(answerer.address());
  lab.run(1s);

  for (const lab::Time quiet : {3ms, 777ms, 20'001ms}) {
    lab::Timer ask(lab.agenda(), [&] { asker.ping(answerer.address()); });
    const lab::Time asked = lab.now() + quiet;
    const int before = asker.echo_replies();
    ask.start(quiet);
    ASSERT_TRUE(lab.run_until([&] { return asker.echo_replies() > before; }, 30s));
    // The LAN is crossed twice, and a telephone four times at no more than a millisecond each.
    EXPECT_GE(lab.now() - asked, 40ms);
    EXPECT_LE(lab.now() - asked, 45ms);
  }
}

TEST(LostTelephone, IsReportedWithHowItEnded) {
  lab::Lab lab;
  EXPECT_THAT([&] { lab.add_telephone({.hold = "nothing"}); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("--hold takes")));
  const lab::Telephone& phone = lab.add_telephone();
  kill(phone.process_id(), SIGKILL);
  EXPECT_THAT([&] { lab.run(1s); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Killed")));
}

}  // namespace
}  // namespace tests
