// The 32-bit tick counter wraps after 99 days, and nothing may notice.
#include "lab/dhcp_server.h"
#include "tests/support/voice.h"

namespace tests {
namespace {

using testing::IsEmpty;

constexpr lab::Time kTick = 2ms;

void wrap_in(lab::Telephone& phone, lab::Time time) {
  phone.shell("tickSet " + std::to_string(-(time / kTick)));
}

/// Negative before the wrap.
lab::Time since_wrap(lab::Telephone& phone) {
  const std::string answer = phone.shell("tickGet");
  return static_cast<std::int32_t>(std::stoll(answer.substr(answer.find("= ") + 2))) * kTick;
}

using TickWrap = OneVoice;

TEST_F(TickWrap, ACallGoesOnAcrossItAndTheNextOneStarts) {
  far_end.echo();
  wrap_in(phone(), 12s);
  server.forget_reports();
  listen_to(start_media(far_end, {.srtp = lab::Srtp::tag80}), 11s);
  ASSERT_LT(since_wrap(phone()), 0s);
  const Span across = listen(lab, 2s);
  ASSERT_GT(since_wrap(phone()), 0s);
  lab.run(17s);
  EXPECT_NEAR(far_end.rtp.size(), 30s / 20ms, 5);
  EXPECT_GE(far_end.rtcp.size(), 2U);

  listen_to(lab::order::stop_media(), 60s);
  listen_to(start_media(far_end), 500ms);
  const Span next_call = listen(lab, 500ms);

  EXPECT_NEAR(server.reports(lab::kLinkTest).size(), 91s / 5s, 1);
  EXPECT_THAT(server.reports(lab::kRegistrationRequest), IsEmpty());
  EXPECT_THAT(phone().history().resets, IsEmpty());
  EXPECT_GT(heard(next_call).level_at(kVoiceHertz), kAudible);
  for (lab::Time at = across.from; at < across.to; at += 100ms) {
    EXPECT_GT(heard({at, at + 100ms}).level_at(kVoiceHertz), kAudible) << at.count();
  }
}

using TickWrapWithALease = WithCallServer;

TEST_F(TickWrapWithALease, ARenewalThatIsRepeatedAcrossItKeepsTheAddressAndTheRegistration) {
  lab::DhcpServer dhcp(host, {.lease_seconds = 200});
  lab::Telephone& phone = start_registered(201, {.settings = {{"NETWORK_MODE", "DHCP"}}});
  const lab::Time renewal = dhcp.heard().back().at + 100s;
  wrap_in(phone, renewal + 1s - lab.now());
  dhcp.heard().clear();
  server.forget_reports();
  dhcp.setup().amend = [&](lab::DhcpMessage&) { return lab.now() > renewal + 20s; };
  lab.run(renewal + 90s - lab.now());

  // A wrong difference of ticks would use up the time for renewing, and it would ask everybody.
  EXPECT_GT(since_wrap(phone), 0s);
  EXPECT_GE(dhcp.heard().size(), 3U);
  EXPECT_THAT(dhcp.heard(),
              testing::Each(testing::Field(&lab::DhcpServer::Heard::broadcast, false)));
  EXPECT_EQ(dhcp.leases_granted(), 2);
  EXPECT_THAT(server.reports(lab::kRegistrationRequest), IsEmpty());
}

}  // namespace
}  // namespace tests
