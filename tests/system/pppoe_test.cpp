// A telephone that gets its address by PPPoE from the lab's access concentrator.
#include "tests/support/pppoe.h"

#include <random>

#include "base/hex.h"
#include "tests/support/voice.h"

namespace tests {
namespace {

using lab::PppLogin;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

constexpr base::MacAddress kPhoneMac{{0x02, 0, 0, 0, 0, 0x77}};
constexpr base::Ipv4Address kClientAddress{10, 64, 0, 10};

bool is_pppoe(base::Bytes frame) {
  const auto outer = lab::read_ethernet(frame);
  return outer && (outer->type == 0x8863 || outer->type == 0x8864);
}

/// The telephone's PPPoE frames in hexadecimal, without their padding.
std::vector<std::string> pppoe_sent(const lab::Capture& capture) {
  std::vector<std::string> sent;
  for (const lab::SeenFrame& frame : capture.frames()) {
    if (!is_pppoe(frame.bytes) || lab::read_ethernet(frame.bytes)->ethernet.source != kPhoneMac) {
      continue;
    }
    const std::size_t size = 20 + base::ByteReader(frame.bytes).seek(18).be16();
    base::to_hex(frame.bytes, sent.emplace_back(2 * size, ' '));
  }
  return sent;
}

class Pppoe : public WithCallServer {
 protected:
  lab::Telephone& dial(lab::Settings settings = {}) {
    settings.emplace("HWA_0", kPhoneMac.text().c_str());
    return start(extension(201, over_pppoe({.settings = settings})));
  }

  [[nodiscard]] bool comes_to_open(lab::Time limit) {
    return lab.run_until([&] { return concentrator.open_links() == 1; }, limit);
  }

  [[nodiscard]] bool answers_ping() {
    const int before = host.echo_replies();
    host.ping(kClientAddress, 1464);
    return lab.run_until([&] { return host.echo_replies() > before; }, 1s);
  }

  lab::Concentrator concentrator{lab.lan()};
};

const auto kLogins = testing::Values(PppLogin::chap, PppLogin::pap);
std::string login_name(const testing::TestParamInfo<PppLogin>& info) {
  return info.param == PppLogin::chap ? "Chap" : "Pap";
}

class PppoeCall : public TwoVoices, public testing::WithParamInterface<PppLogin> {
 protected:
  PppoeCall() { caller_setup = over_pppoe(caller_setup); }

  lab::Concentrator concentrator{lab.lan(), {.login = GetParam()}};
};

TEST_P(PppoeCall, RegistersAndTalksAndGoesOnTalkingAfterARedial) {
  EXPECT_THAT(caller().history().screens,
              testing::Contains(testing::Field(&lab::Stamped<lab::Screen>::value,
                                               ElementsAre("IP ESTABLISHED", "10.64.0.10"))));
  EXPECT_EQ(caller().setting("IPA"), "10.64.0.10");
  EXPECT_EQ(caller().setting("SUBNET_MASK"), "255.255.255.255");
  EXPECT_EQ(caller().setting("IPA_GATEWAY"), "192.168.100.1");
  EXPECT_TRUE(caller().has_printed("[BOOTMSG] PPPoE environment is created.\n"));

  connect();
  const Span before = talk();
  concentrator.drop_sessions();
  const Span between = talk();
  ASSERT_TRUE(lab.run_until([&] { return concentrator.open_links() == 1; }, 5s));
  const Span after = talk();

  for (const Span span : {before, after}) {
    EXPECT_GT(caller_heard(span), kAudible);
    EXPECT_GT(callee_heard(span), kAudible);
  }
  EXPECT_LT(callee_heard(between), kAudible);
  EXPECT_THAT(caller().history().resets, IsEmpty());
  EXPECT_FALSE(caller().has_printed(concentrator.setup().password));
}

INSTANTIATE_TEST_SUITE_P(Each, PppoeCall, kLogins, login_name);

class PppoeLogin : public Pppoe, public testing::WithParamInterface<PppLogin> {};

TEST_P(PppoeLogin, AWrongPasswordIsShownAtOnceAndTriedEverMoreSlowly) {
  concentrator.setup().login = GetParam();
  lab::Telephone& phone = dial({{"ADSL_PASS", "guesswork"}});
  ASSERT_TRUE(comes_to_show(phone, "PPPOE MODE"));
  ASSERT_TRUE(comes_to_show(phone, "Check Network", 3s));
  EXPECT_TRUE(phone.shows("PPPoE failure"));
  EXPECT_TRUE(phone.has_printed("NETWORK_EVENT_PPPOE: AUTH FAIL"));

  lab.run(190s);
  std::vector<long> pauses;
  for (const auto& at = concentrator.diallings(); pauses.size() + 1 < at.size();) {
    pauses.push_back((at[pauses.size() + 1] - at[pauses.size()]) / 1s);
  }
  EXPECT_THAT(pauses, ElementsAre(4, 8, 16, 32, 60, 60));

  phone.shell(R"(sys_setenv "ADSL_PASS", "open-sesame")");
  EXPECT_TRUE(comes_to_register(201, 140s));
}

INSTANTIATE_TEST_SUITE_P(Each, PppoeLogin, kLogins, login_name);

TEST_F(Pppoe, DialsThroughTheLanMacInNatMode) {
  // The PC side has the lab's usual subnet.
  concentrator.setup().address = {10, 64, 0, 1};
  lab::IpHost far_host(lab.lan(), {10, 1, 0, 2});
  const lab::CallServer far_server(far_host);
  dial({{"NET_NAT_MODE", "TRUE"}, {"SYSTEM_IP", "10.1.0.2"}});
  EXPECT_TRUE(lab.run_until([&] { return far_server.has_registered("201"); }, 30s));
}

TEST_F(Pppoe, GivesUpWaitingAfterAMinuteButTakesAConcentratorThatComesLater) {
  concentrator.set_running(false);
  lab::Telephone& phone = dial();
  ASSERT_TRUE(comes_to_show(phone, "PPPOE MODE"));
  EXPECT_FALSE(comes_to_show(phone, "PPPoE failure", 60s));
  EXPECT_TRUE(comes_to_show(phone, "PPPoE failure", 2s));

  concentrator.set_running(true);
  EXPECT_TRUE(comes_to_register(201, 20s));
}

TEST_F(Pppoe, EachStartEndsTheSessionOfTheOneBefore) {
  lab::Capture capture(lab.lan());
  lab::Telephone& phone = dial();
  ASSERT_TRUE(comes_to_register(201));
  EXPECT_EQ(pppoe_sent(capture).at(0), "0000000000000200000000778864110000000006c02105020004");
  EXPECT_EQ(phone.setting("PPPOE_SESSION"), "1a2b");
  EXPECT_EQ(phone.setting("PPPOE_DESTMAC"), "02:ac:00:00:00:01");

  capture.clear();
  phone.power_cycle();
  ASSERT_TRUE(lab.run_until([&] { return concentrator.diallings().size() == 2; }, 30s));
  EXPECT_EQ(pppoe_sent(capture).at(0), "02ac00000001020000000077886411001a2b0006c02105020004");
  EXPECT_EQ(pppoe_sent(capture).at(1), "02ac00000001020000000077886311a71a2b0000");
  EXPECT_THAT(concentrator.sessions(), ElementsAre(0x1A2C));
}

TEST_F(Pppoe, KeepsALinkThatEchoesAndRedialsOneThatHasMissedThree) {
  const lab::Telephone& phone = dial();
  ASSERT_TRUE(comes_to_open(30s));
  lab.run(5 * 180s + 1s);
  EXPECT_THAT(concentrator.diallings(), SizeIs(1));

  concentrator.set_running(false);
  EXPECT_FALSE(comes_to_print(phone, "Closed PPP connection", 4 * 180s - 2s));
  concentrator.set_running(true);
  EXPECT_TRUE(comes_to_print(phone, "Opened PPP connection on stack ID 2", 2s));
  EXPECT_THAT(concentrator.sessions(), SizeIs(1));
  // The link failed; the login did not. The first stack went, and the second took its place.
  EXPECT_TRUE(phone.has_printed("Closed PPP connection on stack ID 1\n"));
  EXPECT_TRUE(phone.has_printed("Stack 1 is Deleted.\n"));
  EXPECT_TRUE(phone.has_printed("NETWORK_EVENT_PPPOE: LINK FAIL"));
  EXPECT_FALSE(phone.has_printed("NETWORK_EVENT_PPPOE: AUTH FAIL"));
}

TEST_F(Pppoe, RestartsWhenARedialBringsAnotherAddress) {
  lab::Telephone& phone = dial();
  ASSERT_TRUE(comes_to_register(201));
  concentrator.setup().first_client = {10, 64, 9, 9};
  concentrator.drop_sessions();
  ASSERT_TRUE(lab.run_until([&] { return !phone.history().resets.empty(); }, 20s));
  server.forget_reports();
  lab.run(30s);
  EXPECT_EQ(phone.setting("IPA"), "10.64.9.9");
  EXPECT_FALSE(server.reports().empty());
  EXPECT_THAT(phone.history().resets, SizeIs(1));
}

TEST_F(Pppoe, TheShellCanHangUpButNotStartASecondLink) {
  lab::Telephone& phone = dial();
  ASSERT_TRUE(comes_to_register(201));
  const std::string connect = phone.shell("pppOe1Connect");
  EXPECT_THAT(connect, HasSubstr("\n# pppOe1Connect()\n"));
  EXPECT_THAT(connect, HasSubstr("pppOe1Connect: failed to add the stack"));
  EXPECT_THAT(phone.shell("windnetPPPDemoStartup"), HasSubstr("Could not create base profile"));
  EXPECT_THAT(phone.shell("pppAddComponent"), HasSubstr("NULL component name"));

  phone.shell("CleanOldNetwork");
  server.forget_reports();
  lab.run(6s);
  EXPECT_TRUE(server.reports().empty());
  EXPECT_THAT(phone.shell("pppOe1StackDelete"), HasSubstr("\n# pppOe1StackDelete()\n"));
  lab.run(15s);
  EXPECT_THAT(concentrator.sessions(), ElementsAre(0x1A2C));
  EXPECT_FALSE(server.reports().empty());
}

TEST_F(Pppoe, OutlivesCutAndDamagedFramesInEveryPhase) {
  lab::Telephone& phone = dial();
  ASSERT_TRUE(comes_to_register(201));

  // Before each true frame of the concentrator's, the telephone gets it cut at every length and,
  // half of the time, some damaged copies.
  std::mt19937 random(8);
  int injected = 0;
  const auto meddle = [&](base::Bytes frame) {
    if (!is_pppoe(frame) || lab::read_ethernet(frame)->ethernet.source == kPhoneMac) return;
    // The control socket refuses a frame that is shorter than its Ethernet header.
    for (std::size_t size = 14; size < std::min<std::size_t>(frame.size(), 60);
         ++size, ++injected) {
      phone.inject(lab::Port::lan, frame.first(size));
    }
    for (unsigned copies = random() % 2 * 4; copies != 0; --copies, ++injected) {
      lab::Frame damaged(frame.begin(), frame.end());
      damaged[14 + random() % 30] = static_cast<std::uint8_t>(random());
      phone.inject(lab::Port::lan, damaged);
    }
  };
  {
    const lab::Plug meddler(lab.lan(), meddle, lab::Plug::Kind::mirror);
    for (int round = 0; round < 6; ++round) {
      concentrator.drop_sessions();
      lab.run(65s);
    }
  }
  EXPECT_GT(injected, 2000);

  concentrator.drop_sessions();
  ASSERT_TRUE(comes_to_open(120s));
  lab.run(30s);
  EXPECT_TRUE(answers_ping());
}

}  // namespace
}  // namespace tests
