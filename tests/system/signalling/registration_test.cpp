// A telephone finds out its server's dialect, registers, is refused, and keeps the link alive.
#include <set>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using Registration = InEachDialect<WithCallServer>;
using KpRegistration = In<WithCallServer, Dialect::kp>;
using HxrRegistration = In<WithCallServer, Dialect::hxr>;
INSTANTIATE_TEST_SUITE_P(Both, Registration, kDialects, dialect_name);

const lab::Settings kKnownTelephone{
    {"HWA_0", "00:11:22:aa:bb:cc"}, {"IMAGE1_VER", "0123"}, {"PHONE_PASS", "secret"}};
const std::string kAddresses = "c0a86402 c0a86415 001122aabbcc";

TEST_P(Registration, AsksInHxrFormFirstAndThenInTheServersDialect) {
  const lab::Telephone& phone = start_registered(201, {.settings = kKnownTelephone});

  const auto requests = server.reports(lab::kRegistrationRequest);
  ASSERT_EQ(requests.size(), is_kp() ? 2 : 1);
  EXPECT_EQ(requests[0].from, (base::Endpoint{address_of(201), 6000}));
  EXPECT_EQ(requests[0].header, octets("7e80 ffff 005c 078b1011 29 01"));
  EXPECT_EQ(requests[0].payload,
            octets("01 17" + kAddresses + zeros(26) + "'B' 01" +
                   "'secret' 0000 'secret' 0000 0000 01 00 '201'" + zeros(13)));
  if (is_kp()) {
    EXPECT_THAT(gaps(requests), ElementsAre(about(2s)));
    EXPECT_EQ(requests[1].header, octets("7e80 ffff 0048 06101011 29 01"));
    EXPECT_EQ(requests[1].payload, octets("0123" + kAddresses + "0000 '201'" + zeros(13) +
                                          "'secret' 0000 'K' 01" + zeros(16)));
  }
  EXPECT_TRUE(phone.has_shown("V01.23-Connect"));
  EXPECT_TRUE(phone.has_shown(is_kp() ? "SYSTEM : KP" : "SYSTEM : HXR"));
  EXPECT_TRUE(phone.shows("Extension 201"));
  EXPECT_FALSE(phone.has_printed("secret"));
}

// The first answer, to a request in HXR form, shows the server's dialect: HXR when any of the
// words that only HXR fills is set. When the answer refuses an unknown user, the words of the link
// test period and of the echo byte do not count, and byte 27 alone does.
TEST_F(KpRegistration, TheFirstAnswerIsHxrWhenAnyWordThatOnlyHxrFillsIsSet) {
  // An HXR answer whose first byte is not 0 orders an upgrade: that case comes last.
  const struct {
    std::size_t at;
    std::uint8_t byte0;
    bool hxr;
  } cases[] = {
      {0, 0, false}, {24, 0, true},  {26, 0, true},  {30, 0, true},  {32, 0, true},
      {34, 0, true}, {24, 9, false}, {26, 9, false}, {28, 9, false}, {27, 9, true},
  };
  server.fall_silent();
  lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "-Connect"));
  phone.shell(R"(dbgcmd "set sys spylevel 1")");
  for (const auto& [at, byte0, hxr] : cases) {
    Octets answer(68, 0);
    answer[0] = byte0;
    if (at != 0) answer[at] = 1;
    phone.history().screens.clear();
    phone.history().console.clear();
    server.send(address_of(201), {lab::kLarge, 1, answer});
    EXPECT_TRUE(comes_to_show(phone, hxr ? "SYSTEM : HXR" : "SYSTEM : KP", 500ms))
        << at << " " << int{byte0};
    // The trace tells the refusal of an unknown user by its own line.
    const bool unknown_user = byte0 == 9;
    EXPECT_EQ(phone.has_printed("KP: large_vers_check : UIDERROR"), unknown_user);
    const char* const traced =
        unknown_user ? (hxr ? "##### 111 HXR System #####" : "##### 111 KP System #####")
                     : (hxr ? "#####222  HXR System #####" : "##### 222 KP System #####");
    EXPECT_TRUE(phone.has_printed(traced)) << at << " " << int{byte0};
    lab.run(3s);
    // The reconnect order starts the detection again, with a request in HXR form.
    server.send(address_of(201), large(48, "00"));
    lab.run(1s);
  }
}

// Byte 48 of a KP request asks the server to log the user out at another desk, and only a hot-desk
// user's choice sets it: every request of a telephone that is no hot desk leaves it 0, also those
// that follow an answer.
TEST_F(KpRegistration, ATelephoneThatIsNoHotDeskNeverAsksToForceALogin) {
  start_registered(201);
  server.send(address_of(201), large(48, "00"));
  lab.run(10s);
  std::size_t kp_requests = 0;
  for (const lab::Report& request : server.reports(lab::kRegistrationRequest)) {
    if (request.dialect() != Dialect::kp) continue;
    ++kp_requests;
    EXPECT_EQ(request.payload.at(48), 0);
    EXPECT_EQ(request.payload.at(49), 0);
  }
  EXPECT_EQ(kp_requests, 2U);
}

// Each unanswered request counts one retry on the display, but every third starts over with the
// connect screen; the count goes on across those. A reconnect order and a registration start it
// again.
TEST_F(KpRegistration, TheRetryCountGoesOnUntilARegistrationStartsItAgain) {
  const auto shown = [](lab::Telephone& phone) {
    std::vector<std::string> steps;
    for (const auto& [at, screen] : phone.history().screens) {
      if (screen.empty()) continue;
      if (screen[0].starts_with("Retry Count : ")) steps.push_back(screen[0].substr(14));
      if (screen[0].ends_with("-Connect")) steps.emplace_back("connect");
    }
    phone.history().screens.clear();
    return steps;
  };
  server.fall_silent();
  lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "Retry Count : 5", 80s));
  EXPECT_THAT(shown(phone), ElementsAre("connect", "1", "2", "connect", "4", "5"));
  // The requests to the server in use are counted apart, and only up to three.
  EXPECT_THAT(phone.shell("kp_show_status 1"), testing::ContainsRegex("PHONE_START fail= [0-2]\n"));

  server.send(address_of(201), large(48, "00"));
  ASSERT_TRUE(comes_to_show(phone, "Retry Count : 1", 15s));
  EXPECT_THAT(shown(phone), ElementsAre("connect", "1"));

  server.resume();
  ASSERT_TRUE(comes_to_register(201));
  server.fall_silent();
  shown(phone);
  lab.run(60s);
  EXPECT_THAT(shown(phone), ElementsAre("connect", "1", "2", "connect"));
}

// The server may light lamps before it answers; the registration puts them all out.
TEST_F(KpRegistration, TheRegistrationPutsOutTheLampsLitBeforeIt) {
  server.fall_silent();
  lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "-Connect"));
  // Until it knows the dialect, the telephone reads the order in HXR form: one lamp.
  server.send(address_of(201), {lab::kLarge, 30, Octets{0, 0x07}});
  lab.run(200ms);
  ASSERT_EQ(phone.lamp("F01"), 1);
  server.resume();
  ASSERT_TRUE(comes_to_register(201));
  EXPECT_EQ(phone.lamp("F01"), 0);
}

TEST_F(KpRegistration, EachModelAndDisplayHasItsLetterInEachDialect) {
  const struct {
    const char *image, *board, *lcd, *letters;
  } models[] = {
      {"orv7750k", "7750K", "ENG", "BK"}, {"orv7750k", "7750K", "KOR", "EM"},
      {"orv7750k", "7740K", "ENG", "CL"}, {"orv7750k", "7740K", "KOR", "FN"},
      {"orv7730m", "7750K", "ENG", "LA"}, {"orv7730m", "7750K", "KOR", "MD"},
  };
  int number = 201;
  for (const auto& model : models) {
    server.forget_reports();
    start_registered(number++, {.image = model.image,
                                .settings = {{"BOARD_TYPE", model.board}, {"LCD_TYPE", model.lcd}}})
        .switch_off();
    std::string letters;
    for (const auto& request : server.reports(lab::kRegistrationRequest)) {
      letters += static_cast<char>(request.payload.at(42));
    }
    EXPECT_EQ(letters, model.letters) << model.image << " " << model.board << " " << model.lcd;
  }
}

TEST_P(Registration, PlugAndPlayLogsInWithTheMacAddress) {
  server.setup().admits_anyone = false;
  server.add_account({.number = "201", .login = "001122AABBCC"});
  start(extension(201, {.settings = {{"HWA_0", "00:11:22:aa:bb:cc"}, {"PNP_ENABLE", "TRUE"}}}));
  EXPECT_TRUE(comes_to_register(201));
}

// Once the dialect is known, each answer is traced as of that dialect, and an acceptance by what
// it leads to.
TEST_P(Registration, TracesEachAnswerOnceTheDialectIsKnownAndTheAcceptance) {
  server.fall_silent();
  lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "-Connect"));
  phone.shell(R"(dbgcmd "set sys spylevel 1")");
  phone.history().console.clear();
  server.refuse_with(is_kp() ? 2 : 1);
  server.resume();
  ASSERT_TRUE(comes_to_show(phone, "INVALID", 20s));
  server.refuse_with(0);
  ASSERT_TRUE(comes_to_register(201));

  const auto traced = [&](const std::string& line) {
    return phone.has_printed(" : " + line + "\r\n");
  };
  EXPECT_TRUE(traced("KP: large_vers_check"));
  EXPECT_EQ(traced("##### 333 KP System #####"), is_kp());
  EXPECT_EQ(traced("##### 333 HXR System #####"), !is_kp());
  EXPECT_EQ(traced("KP: Send Message(KP AUTH Success) "), is_kp());
  EXPECT_EQ(phone.has_printed("] KP_EVENT_PHONE_START_SUCCESS\n"), is_kp());
  EXPECT_EQ(traced("KP: Auth Success ===> HXR System "), !is_kp());
  EXPECT_EQ(traced("KP: Send Message(HXR AUTH Success) "), !is_kp());
  EXPECT_FALSE(traced("##### Unknown System #####"));
}

TEST_P(Registration, EachRefusalShowsItsReasonAndTheRequestsGoOn) {
  const std::vector<std::string> reasons =
      is_kp() ? std::vector<std::string>{"PHONEID",  "MAXPHONE", "REGERROR", "DUPLICATE", "REGLOCK",
                                         "PASSWORD", "PSWDCHG",  "USER ID",  "MACERROR",  "MSGSIZE"}
              : std::vector<std::string>{"DB NOT COMPLETE", "NOT IN DB",      "NO_DUP MAC_MIS",
                                         "IP DUPLICATE",    "MAX REG EXCEED", "PASS MISMATCH"};
  lab::Telephone& phone = start(extension(201));
  std::uint8_t code = is_kp() ? 2 : 1;
  for (const std::string& reason : reasons) {
    server.refuse_with(code++);
    ASSERT_TRUE(comes_to_show(phone, reason)) << reason;
    EXPECT_THAT(phone.lcd(), ElementsAre("INVALID", " " + reason));
  }
  EXPECT_THAT(server.reports(lab::kLinkTest), IsEmpty());
  server.refuse_with(0);
  EXPECT_TRUE(comes_to_register(201));

  // The count of registration errors that each refusal prints is only ever cleared.
  EXPECT_TRUE(phone.has_printed("verchk_err_cnt=0\n"));
  EXPECT_FALSE(phone.has_printed("verchk_err_cnt=1"));
  phone.history().console.clear();
  server.refuse_with(2);
  server.send(address_of(201), large(48, "00"));
  ASSERT_TRUE(comes_to_show(phone, reasons[is_kp() ? 0 : 1]));
  EXPECT_TRUE(phone.has_printed("verchk_err_cnt=0\n"));
}

// A telephone whose server stops answering its link tests drops the registration, and with it the
// lamps that the server lit; it asks in HXR form again, and learns the dialect anew.
TEST_P(Registration, ADroppedRegistrationPutsOutTheLampsAndLearnsTheDialectAgain) {
  lab::Telephone& phone = start_registered(201);
  Octets lamps(128, 0x08);
  lamps[0] = 0x07;
  server.send(address_of(201), {lab::kLarge, 30, is_kp() ? lamps : Octets{0, 0x07}});
  lab.run(200ms);
  ASSERT_EQ(phone.lamp("F01"), 1);
  server.fall_silent();
  server.forget_reports();
  ASSERT_TRUE(comes_to_show(phone, "-Connect", 40s));
  EXPECT_EQ(phone.lamp("F01"), 0);
  EXPECT_FALSE(phone.has_printed("primary_svr_check_tmrid stopped")) << "it never ran";

  lab.run(100ms);
  ASSERT_FALSE(server.reports(lab::kRegistrationRequest).empty());
  EXPECT_EQ(server.reports(lab::kRegistrationRequest)[0].dialect(), Dialect::hxr);
  phone.history().screens.clear();
  server.resume();
  EXPECT_TRUE(comes_to_show(phone, is_kp() ? "SYSTEM : KP" : "SYSTEM : HXR", 15s));
}

// A dropped registration also forgets the headset: with the next registration, lifting the
// handset is reported again in KP, where a headset in use would keep it quiet.
TEST_F(KpRegistration, ADroppedRegistrationForgetsTheHeadset) {
  lab::Telephone& phone = start_registered(201);
  server.send(address_of(201), lab::order::switches({lab::order::kHeadsetOn}));
  lab.run(200ms);
  server.fall_silent();
  ASSERT_TRUE(comes_to_show(phone, "-Connect", 40s));
  const lab::Time dropped = lab.now();
  server.resume();
  ASSERT_TRUE(lab.run_until([&] { return server.has_registered("201", dropped); }, 60s));
  lab.run(1s);
  server.forget_reports();
  phone.lift();
  ASSERT_EQ(server.reports(lab::kEventReport).size(), 1U);
  EXPECT_EQ(server.reports(lab::kEventReport)[0].payload, (Octets{1, 0}));
}

TEST_F(HxrRegistration, ALinkTestPeriodOfAllOnesIsARefusal) {
  server.setup().link_test_seconds = 0xFFFF;
  server.setup().runs_calls = false;
  const lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, " SYSTEM DATA"));
  EXPECT_EQ(phone.lcd().front(), "DUPLICATE");
  EXPECT_FALSE(comes_to_register(201, 30s));
}

// The ticker, held while the telephone registers, runs again once it is registered, before any
// link test has been answered.
TEST_F(HxrRegistration, TheRegistrationLetsTheTickerRun) {
  server.fall_silent();
  lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "-Connect"));
  Octets accepted(68, 0);
  accepted[33] = 7;  // The number that the server gives the telephone.
  server.send(address_of(201), {lab::kLarge, 1, accepted});
  ASSERT_TRUE(comes_to_show(phone, "SYSTEM : HXR", 500ms));
  lab.run(2500ms);
  const auto spot = [](std::uint8_t code, const std::string& text = "") {
    return lab::Order{lab::kSpot, 0, octets(zeros(7) + text), 0x40, code};
  };
  server.send(address_of(201), {spot(3), spot(11), spot(1, "05 'Lunch'")});
  EXPECT_TRUE(comes_to_show(phone, "Lunch", 10s));
  EXPECT_FALSE(server.reports(lab::kLinkTest).empty()) << "it took itself for registered";
}

TEST_F(KpRegistration, AServerAddressWithLeadingZerosIsDecimal) {
  start(extension(201, {.settings = {{"SYSTEM_IP", "192.168.100.002"}}}));
  ASSERT_TRUE(comes_to_register(201));
  EXPECT_TRUE(lab.telephones().front()->shows("Extension 201"));
}

TEST_F(KpRegistration, AnAnswerThatSelectsTcpRegistersOverUdp) {
  server.refuse_with(2);
  ASSERT_TRUE(comes_to_show(start(extension(201)), "PHONEID"));
  server.send(address_of(201), large(1, zeros(8) + "1234" + zeros(14) + "02"));
  lab.run(1s);
  ASSERT_EQ(server.reports(lab::kLinkTest).size(), 1);
  EXPECT_EQ(server.reports(lab::kLinkTest)[0].handle(), 0x1234);
}

TEST_F(KpRegistration, ALateAnswerIsNotTakenForAnUpgradeOrderInTheOtherDialect) {
  server.fall_silent();
  const lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "Retry Count : 2", 60s));
  // The telephone gives the server up while it still shows the dialect.
  lab.run(9s);
  server.send(address_of(201), large(1, "09"));
  ASSERT_TRUE(comes_to_show(phone, "SYSTEM : KP", 1s));
  server.resume();
  EXPECT_TRUE(comes_to_register(201));
  EXPECT_THAT(phone.history().resets, IsEmpty());
}

TEST_F(KpRegistration, TelephonesWaitTheirOwnTimeAndTheSameAtEveryStart) {
  server.fall_silent();
  const auto back_off = [&](lab::Telephone& phone) {
    EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
    const lab::Time network_up = lab.now();
    EXPECT_TRUE(comes_to_show(phone, "-Connect"));
    return lab.now() - network_up - 1500ms;
  };
  std::set<std::chrono::seconds> waits;
  for (int number = 201; number <= 204; ++number) {
    lab::Telephone& phone = start(extension(number));
    const lab::Time wait = back_off(phone);
    EXPECT_THAT(wait, about(5500ms, 4800ms));
    phone.power_cycle();
    EXPECT_THAT(back_off(phone), about(wait));
    phone.switch_off();
    waits.insert(std::chrono::round<std::chrono::seconds>(wait));
  }
  EXPECT_GT(waits.size(), 1);
}

TEST_P(Registration, BeforeTheFirstCallEveryLinkTestLeavesFromTheSignallingSocket) {
  start_registered(201, {.settings = kKnownTelephone});
  server.forget_reports();
  lab.run(31s);

  const auto tests = server.reports(lab::kLinkTest);
  EXPECT_THAT(gaps(tests),
              testing::AllOf(testing::SizeIs(testing::Ge(5)), testing::Each(about(5s))));
  for (const lab::Report& test : tests) {
    EXPECT_EQ(test.from, (base::Endpoint{address_of(201), 6000}));
    EXPECT_EQ(test.to.port, 6000);
    if (!is_kp()) {
      EXPECT_EQ(test.payload.at(13), 0) << "the route byte names the socket";
    }
  }
}

TEST_P(Registration, LinkTestsAlternateBetweenTheSocketsOnceACallHasOpenedTheSecond) {
  start_registered(201, {.settings = kKnownTelephone});
  server.send(address_of(201), {lab::order::start_media(GetParam(), {}, {kServerAddress, 9100}),
                                lab::order::stop_media()});
  server.setup().link_test_seconds = 30;
  lab.run(11s);
  // The turns count from the first test since the start: a KP telephone's first turn is the
  // signalling socket's, an HXR telephone's the RTP socket's.
  const std::size_t earlier = server.reports(lab::kLinkTest).size();
  server.forget_reports();
  lab.run(120s);

  const auto tests = server.reports(lab::kLinkTest);
  EXPECT_THAT(gaps(tests), ElementsAre(about(30s), about(30s), about(30s)));
  ASSERT_GE(tests.size(), 2);
  EXPECT_NE(tests[0].from.port, tests[1].from.port);
  for (std::size_t turn = earlier; const lab::Report& test : tests) {
    const bool on_media = test.from.port == 9000;
    EXPECT_EQ(on_media, turn++ % 2 == (is_kp() ? 1 : 0)) << "turn " << turn - 1;
    if (is_kp()) {
      EXPECT_EQ(test.to.port, on_media ? 9000 : 6000);
      EXPECT_EQ(test.header, octets("7e80 0101 0014 06101011 29 36"));
      EXPECT_EQ(test.payload, octets("0101 001122aabbcc"));
    } else {
      EXPECT_EQ(test.to.port, 6000);
      EXPECT_EQ(test.header, octets("7e80 0101 0022 078b1011 29 36"));
      EXPECT_EQ(test.payload, octets(std::string("00010100 0000 0101 c0a86415 00") +
                                     (on_media ? "01" : "00") + "0117" + zeros(6)));
    }
  }
}

TEST_F(HxrRegistration, EventsGoToTheAddressThatTheAnswerNamesAndLinkTestsEchoIt) {
  lab::IpHost other_host(lab.lan(), {192, 168, 100, 3});
  const lab::CallServer other(other_host);
  server.fall_silent();
  lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "-Connect"));
  // Only the first byte of the initial indication counts: 0 asks for the download.
  server.send(address_of(201), large(0, "01 00"));
  lab.run(100ms);
  EXPECT_THAT(server.reports(lab::kDataRequest), IsEmpty());
  server.send(address_of(201),
              {large(0, "00 01"), large(1, zeros(24) + "0000 5a" + zeros(5) + "0777 00 a5" +
                                               zeros(16) + "'192.168.100.3'")});
  lab.run(8s);
  phone.press("5");
  server.send(address_of(201), {large(0, "00"), large(114, "")});
  lab.run(1s);

  // The initial download is asked for only before the first registration.
  ASSERT_EQ(server.reports(lab::kDataRequest).size(), 1);
  EXPECT_EQ(server.reports(lab::kDataRequest)[0].payload, octets("00 09"));
  const Octets test = server.reports(lab::kLinkTest).at(0).payload;
  EXPECT_EQ(Octets(test.begin() + 4, test.begin() + 13), octets("5a00 0777 c0a86415 a5"));
  ASSERT_EQ(other.reports().size(), 2);
  EXPECT_EQ(other.reports()[0].header, octets("7e80 0777 000e 028b1011 27 00"));
  EXPECT_EQ(other.reports()[1].header, octets("7e80 0777 000e 078b1011 29 72"));
  EXPECT_EQ(other.reports()[1].payload, octets("01 ff"));
}

// The server's link test sets the period of the next ones, never below 5 s; one with a bad status
// sets 5 s and is traced.
TEST_P(Registration, TheServersLinkTestSetsThePeriodAndABadOneIsTraced) {
  lab::Telephone& phone = start_registered(201);
  phone.shell(R"(dbgcmd "set sys spylevel 1")");
  const struct {
    const char* payload;
    const char* period;
    bool failed;
  } steps[] = {
      {"00 01 0014 02", "20", false},
      {"00 00 001e 02", "5", true},
      {"00 01 001e 00", "30", false},
      {"00 01 0003 02", "5", false},
  };
  for (const auto& [payload, period, failed] : steps) {
    phone.history().console.clear();
    server.send(address_of(201), large(54, payload));
    lab.run(200ms);
    EXPECT_EQ(phone.has_printed("KP: fail link_status in the LARGE_LINK_TEST"), failed) << payload;
    EXPECT_THAT(phone.shell("kp_show_status 1"),
                testing::HasSubstr(std::string("link_test_ttl   = ") + period + "\n"))
        << payload;
  }
}

// The request names the coding the telephone prefers: 2 for G.729A, 1 for G.711 u-law, else 0.
TEST_P(Registration, TheRequestNamesThePreferredCoding) {
  lab::Telephone& phone = start_registered(201);
  const std::pair<const char*, std::uint8_t> codings[] = {
      {"729_ab", 2}, {"711a", 0}, {"723_1", 0}, {"726", 0}, {"711u", 1}};
  for (const auto& [coding, named] : codings) {
    phone.shell(std::string(R"(dbgcmd "set coding type )") + coding + '"');
    server.forget_reports();
    server.send(address_of(201), large(48, "34"));
    ASSERT_TRUE(
        lab.run_until([&] { return !server.reports(lab::kRegistrationRequest).empty(); }, 5s));
    EXPECT_EQ(server.reports(lab::kRegistrationRequest).front().payload.at(43), named) << coding;
    ASSERT_TRUE(comes_to_register(201));
  }
}

TEST_P(Registration, AnUpgradeThatWritesNothingSaysSoAndReboots) {
  server.order_upgrade({192, 168, 100, 9});
  const lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_show(phone, "NOW REBOOTING ...", 300s));
  EXPECT_EQ(phone.lcd().front(), "UPGRADE FAIL");
  EXPECT_TRUE(comes_to_register(201));
  EXPECT_EQ(phone.history().resets.size(), 1);
}

}  // namespace
}  // namespace tests::signalling
