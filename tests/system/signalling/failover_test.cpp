// A telephone moves between its four servers: when they fail, when they return, and when told to.
#include <deque>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

/// Slot 1 is `server`. Slots 2 to 4 are at hosts 12 to 14, where the telephone is 212 to 214.
class FourServers : public WithCallServer {
 protected:
  explicit FourServers(const lab::CallServerSetup& setup) : WithCallServer(setup) {
    for (std::uint8_t index = 2; index <= 4; ++index) {
      const std::string suffix = "_" + std::to_string(index);
      hosts_.emplace_back(lab.lan(), base::Ipv4Address(192, 168, 100, 10 + index));
      others_.emplace_back(hosts_.back(), setup);
      settings["SYSTEM_IP" + suffix] = hosts_.back().address().text().c_str();
      settings["PHONE_ID" + suffix] = number_at(index);
    }
  }

  static std::string number_at(int index) { return std::to_string(index == 1 ? 201 : 210 + index); }
  lab::CallServer& slot(int index) { return index == 1 ? server : others_.at(index - 2); }
  lab::Telephone& phone() { return *lab.telephones().front(); }
  void switch_on() { start(extension(201, {.settings = settings})); }

  /// Runs the lab until the slot's server gets a registration request. Returns how long that took.
  lab::Time time_until_asked(int index) {
    const lab::Time began = lab.now();
    slot(index).forget_reports();
    const auto asked = [&] { return !slot(index).reports(lab::kRegistrationRequest).empty(); };
    EXPECT_TRUE(lab.run_until(asked, 200s)) << "slot " << index << " was never asked";
    return lab.now() - began;
  }

  [[nodiscard]] bool comes_to_use(int index, lab::Time limit = 120s) {
    slot(index).forget_reports();
    const auto tested = [&] { return !slot(index).reports(lab::kLinkTest).empty(); };
    return lab.run_until(tested, limit) && comes_to_show(phone(), number_at(index), 1s);
  }

  void start_on_slot_2() {
    server.fall_silent();
    switch_on();
    ASSERT_TRUE(comes_to_use(2));
  }

  void begin_call(int index) {
    phone().lift();
    slot(index).send(address_of(201),
                     lab::order::start_media(server.setup().dialect, {}, {kServerAddress, 9100}));
    lab.run(1s);
  }

  lab::Settings settings;

 private:
  std::deque<lab::IpHost> hosts_;
  std::deque<lab::CallServer> others_;
};

using FailOver = InEachDialect<FourServers>;
using KpFailOver = In<FourServers, Dialect::kp>;
using HxrFailOver = In<FourServers, Dialect::hxr>;
INSTANTIATE_TEST_SUITE_P(Both, FailOver, kDialects, dialect_name);

TEST_F(KpFailOver, EachSilentServerGetsThreeRequestsInTurn) {
  for (int index = 1; index <= 4; ++index) slot(index).fall_silent();
  switch_on();
  time_until_asked(1);
  for (const int index : {2, 3, 4, 1}) EXPECT_THAT(time_until_asked(index), about(30s)) << index;
  EXPECT_THAT(gaps(slot(4).reports()), ElementsAre(about(10s), about(10s)));
  EXPECT_TRUE(phone().has_shown("Retry Count : 11"));
  EXPECT_TRUE(phone().has_shown("192.168.100.14"));
}

TEST_F(KpFailOver, SlotsWithoutAnAddressArePassedOver) {
  settings["SYSTEM_IP_2"] = settings["SYSTEM_IP_4"] = "0.0.0.0";
  server.fall_silent();
  slot(3).fall_silent();
  switch_on();
  time_until_asked(1);
  EXPECT_THAT(time_until_asked(3), about(30s));
  EXPECT_THAT(time_until_asked(1), about(30s));
}

TEST_P(FailOver, UnansweredLinkTestsMoveItThroughEverySlot) {
  switch_on();
  for (const int index : {1, 2, 3}) {
    ASSERT_TRUE(comes_to_use(index));
    const lab::Time last_answer = slot(index).reports(lab::kLinkTest).back().at;
    slot(index).fall_silent();
    time_until_asked(index + 1);
    EXPECT_THAT(lab.now() - last_answer, about(is_kp() ? 25s : 20s)) << index;
  }
  ASSERT_TRUE(comes_to_use(4));
  EXPECT_EQ(phone().setting("CURRENT_SVR"), "4");
}

TEST_F(KpFailOver, TheLimitIsFourUntilTheServerSetsAnother) {
  server.refuse_with(2);
  switch_on();
  ASSERT_TRUE(comes_to_show(phone(), "PHONEID"));
  server.fall_silent();
  server.send(address_of(201), large(1, "00"));
  slot(2).setup().link_test_limit = 2;
  slot(2).setup().link_test_seconds = 3;
  EXPECT_THAT(time_until_asked(2), about(25s));

  ASSERT_TRUE(comes_to_use(2));
  const lab::Time last_answer = slot(2).reports(lab::kLinkTest).back().at;
  slot(2).fall_silent();
  time_until_asked(3);
  EXPECT_THAT(lab.now() - last_answer, about(15s)) << "no period is shorter than 5 s";
}

TEST_P(FailOver, ItAsksThePrimaryEveryTenSecondsAndReturnsWhenThatAnswers) {
  start_on_slot_2();
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  lab.run(6s);
  time_until_asked(1);
  EXPECT_THAT(time_until_asked(1), about(10s));
  EXPECT_TRUE(phone().has_printed(is_kp() ? "kp_fn_wide_phone_start...primary server \r\n"
                                          : "kp_fn_wide_phone_start primary server ...HXR\r\n"));
  EXPECT_TRUE(phone().has_printed("KP: Primayr Server [    WIDE_PHONE_START]  ========> \r\n"));
  EXPECT_EQ(server.reports().back().handle(), 0xFFFF);
  EXPECT_THAT(std::string(base::as_text(server.reports().back().payload)),
              testing::HasSubstr("201"));

  server.resume();
  time_until_asked(1);
  EXPECT_THAT(time_until_asked(1), about(0s));
  EXPECT_TRUE(phone().has_printed("\nLARGE_VER_CHECK from primary Server !!!\n"));
  ASSERT_TRUE(comes_to_use(1));
  EXPECT_EQ(phone().setting("CURRENT_SVR"), "1");
  server.forget_reports();
  lab.run(60s);
  EXPECT_THAT(server.reports(lab::kRegistrationRequest), IsEmpty());
}

TEST_P(FailOver, ACallOutlivesItsServer) {
  switch_on();
  ASSERT_TRUE(comes_to_use(1));
  begin_call(1);
  server.fall_silent();
  lab.run(45s);
  EXPECT_THAT(slot(2).reports(), IsEmpty());
  EXPECT_TRUE(phone().has_printed(std::string("\nLink fail...but conversation!! count = ") +
                                  (is_kp() ? "5" : "4") + "\n"));
  phone().set_hook(false);
  EXPECT_LE(time_until_asked(2), 5300ms);
}

TEST_P(FailOver, AServerThatReturnsDuringACallKeepsTheTelephone) {
  switch_on();
  ASSERT_TRUE(comes_to_use(1));
  begin_call(1);
  server.forget_reports();
  server.fall_silent();
  lab.run(45s);
  server.resume();
  lab.run(10s);
  phone().set_hook(false);
  lab.run(60s);
  EXPECT_THAT(slot(2).reports(), IsEmpty());
  EXPECT_THAT(server.reports(lab::kRegistrationRequest), IsEmpty());
  EXPECT_TRUE(comes_to_use(1, 6s));
}

TEST_F(KpFailOver, TheSpeakerKeyEndsAHandsFreeCallWhoseServerHasGone) {
  switch_on();
  ASSERT_TRUE(comes_to_use(1));
  phone().press("SPEAKER");
  server.send(address_of(201), lab::order::start_media(Dialect::kp, {}, {kServerAddress, 9100}));
  server.fall_silent();
  lab.run(45s);
  EXPECT_THAT(slot(2).reports(), IsEmpty());
  phone().press("SPEAKER");
  EXPECT_LE(time_until_asked(2), 5300ms);
}

// Lifting the handset in a hands-free call ends the speaker's part of it only when the server has
// gone, which would never order the speaker off.
TEST_F(KpFailOver, LiftingTheHandsetEndsTheSpeakerOnlyOfACallWhoseServerHasGone) {
  constexpr std::string_view kEnded = "Hook off: speaker mode conversation end!!!";
  switch_on();
  ASSERT_TRUE(comes_to_use(1));
  const auto hands_free_call = [&] {
    phone().press("SPEAKER");
    server.send(address_of(201), lab::order::start_media(Dialect::kp, {}, {kServerAddress, 9100}));
    lab.run(1s);
  };
  hands_free_call();
  phone().lift();
  lab.run(1s);
  EXPECT_FALSE(phone().has_printed(kEnded));
  phone().hang_up();
  server.send(address_of(201), lab::order::stop_media());
  lab.run(2s);

  hands_free_call();
  server.fall_silent();
  lab.run(45s);
  EXPECT_FALSE(phone().has_printed(kEnded));
  phone().lift();
  EXPECT_TRUE(comes_to_print(phone(), kEnded, 1s));
  // The handset's call then ends as any other, and the telephone moves on.
  phone().hang_up();
  EXPECT_LE(time_until_asked(2), 5300ms);
  EXPECT_FALSE(phone().has_printed("\nspeaker mode conversation end!!!"));
}

// Dropped by a secondary server with none configured after it, the telephone turns to the primary
// and stops asking the primary on the side.
TEST_P(FailOver, FallingBackToThePrimaryEndsTheChecksOfThePrimary) {
  settings["SYSTEM_IP_3"] = "0.0.0.0";
  settings["SYSTEM_IP_4"] = "0.0.0.0";
  start_on_slot_2();
  ASSERT_TRUE(comes_to_print(phone(), "PRIMARY_SERVER_CHECK_TIMER...running...", 15s));
  slot(2).fall_silent();
  ASSERT_TRUE(comes_to_print(phone(), "primary_svr_check_tmrid stopped !!!\n", 60s));
  phone().history().console.clear();
  lab.run(25s);
  EXPECT_FALSE(phone().has_printed("PRIMARY_SERVER_CHECK_TIMER"));
}

TEST_F(KpFailOver, TheEndKeyEndsAHeadsetCallWhoseServerHasGone) {
  switch_on();
  ASSERT_TRUE(comes_to_use(1));
  server.send(address_of(201), lab::order::switches({lab::order::kHeadsetOn}));
  lab.run(300ms);
  server.send(address_of(201), lab::order::start_media(Dialect::kp, {}, {kServerAddress, 9100}));
  server.fall_silent();
  lab.run(45s);
  EXPECT_THAT(slot(2).reports(), IsEmpty());
  phone().press("END");
  EXPECT_TRUE(comes_to_print(phone(), "Headset mode conversation end!!!\n", 1s));
  EXPECT_LE(time_until_asked(2), 5300ms);
}

TEST_P(FailOver, TheReturnToThePrimaryWaitsForTheEndOfACall) {
  start_on_slot_2();
  begin_call(2);
  server.resume();
  lab.run(30s);
  EXPECT_THAT(server.reports(lab::kLinkTest), IsEmpty());
  EXPECT_TRUE(phone().has_printed("\nConversation !!!\n"));
  slot(2).send(address_of(201), lab::order::stop_media());
  EXPECT_LE(time_until_asked(1), 1300ms);
  EXPECT_TRUE(comes_to_use(1));
}

TEST_F(HxrFailOver, TheServerInUseCanSayThatThePrimaryIsBack) {
  start_on_slot_2();
  slot(2).send(address_of(201), normal(143, ""));
  EXPECT_TRUE(comes_to_show(phone(), "192.168.100.2", 500ms));
  EXPECT_TRUE(phone().has_printed("\n####### kp_fn_normal_tbv_alive Msg Rx ######## \n"));
}

TEST_F(HxrFailOver, ThePrimarysAnswerBringsItBackButOrdersNothing) {
  start_on_slot_2();
  server.send(address_of(201), lab::order::show("Intruder"));
  server.send(address_of(201), {lab::kLarge, 1, octets("'192.168.100.9'"), 0x0B, 0xA3});
  EXPECT_TRUE(comes_to_show(phone(), "192.168.100.2", 500ms));
  lab.run(5s);
  EXPECT_FALSE(phone().has_shown("Intruder"));
  EXPECT_FALSE(phone().has_printed("download ip"));
}

TEST_F(HxrFailOver, ARestartOrderRegistersAgainAfterTheBackOff) {
  switch_on();
  ASSERT_TRUE(comes_to_show(phone(), "NETWORK CONNECT"));
  const lab::Time back_off = time_until_asked(1) - 1500ms;
  ASSERT_TRUE(comes_to_use(1));

  server.send(address_of(201), header_order(0x0B, 0xA0));
  EXPECT_THAT(time_until_asked(1), about(back_off));
  EXPECT_TRUE(phone().has_shown("NVL Manager Restart"));
  EXPECT_TRUE(phone().has_printed("\n####### NVL Manager Restart Msg Rx ######## \n"));
  EXPECT_TRUE(phone().has_printed("], kp_report_message(KP_IDLE)\n"));
  EXPECT_TRUE(comes_to_use(1));
  EXPECT_THAT(phone().history().resets, IsEmpty());
}

TEST_F(HxrFailOver, LoadBalancingSendsItToThePrimaryAfterThreePeriodsAndTheBackOff) {
  server.fall_silent();
  switch_on();
  ASSERT_TRUE(comes_to_show(phone(), "NETWORK CONNECT"));
  const lab::Time back_off = time_until_asked(1) - 1500ms;
  ASSERT_TRUE(comes_to_use(2));

  slot(2).forget_reports();
  slot(2).send(address_of(201), header_order(0xA7));
  const lab::Time ordered = lab.now();
  ASSERT_TRUE(comes_to_show(phone(), "Load Balancing", 1s));
  const std::string rule(38, '#');
  EXPECT_TRUE(
      phone().has_printed("\n" + rule + "\nLoad Balancing Msg received !!!!!!!!!\n" + rule + "\n"));
  EXPECT_TRUE(phone().has_printed("\nlink_test_ttl = 5\n"));
  ASSERT_TRUE(comes_to_show(phone(), "192.168.100.2"));
  EXPECT_THAT(lab.now() - ordered, about(15s + back_off));
  server.resume();
  ASSERT_TRUE(comes_to_use(1));
  EXPECT_THAT(slot(2).reports(), IsEmpty());

  server.send(address_of(201), header_order(0xA7));
  EXPECT_FALSE(comes_to_show(phone(), "Load Balancing", 1s)) << "it is on the primary already";
}

TEST_F(KpFailOver, HeaderOrdersMeanNothingInKp) {
  start_on_slot_2();
  slot(2).forget_reports();
  slot(2).send(address_of(201),
               {header_order(0x0B, 0xA0), header_order(0xA7), header_order(0x0B, 0xA3)});
  lab.run(40s);
  EXPECT_THAT(slot(2).reports(lab::kRegistrationRequest), IsEmpty());
  EXPECT_TRUE(phone().shows("Extension 212"));
}

TEST_P(FailOver, AReconnectOrderRegistersAtOnceAndMayNameANewServer) {
  switch_on();
  ASSERT_TRUE(comes_to_use(1));
  for (const char* stay : {"00 00 c0a8640d", "34"}) {
    phone().history().console.clear();
    server.send(address_of(201), large(48, stay));
    EXPECT_THAT(time_until_asked(1), about(0s));
    EXPECT_TRUE(phone().has_printed("####### Server Reconnect Msg Rx ######## \n"));
    ASSERT_TRUE(comes_to_use(1));
  }
  server.send(address_of(201), large(48, "34 00 c0a8640d"));
  EXPECT_THAT(time_until_asked(3), about(0s));
  lab.run(10s);
  EXPECT_TRUE(slot(3).has_registered("201"));
  EXPECT_EQ(phone().setting("SYSTEM_IP"), "192.168.100.13");
}

TEST_P(FailOver, OnlyTheResetOrderWithItsHeaderReboots) {
  switch_on();
  ASSERT_TRUE(comes_to_use(1));
  server.send(address_of(201), {large(49, "01"), large(160, "")});
  lab.run(5s);
  EXPECT_FALSE(phone().has_printed("LARGE_IPPHONE_RESET !!!!"));
  const lab::Time ordered = lab.now();
  server.send(address_of(201), {lab::kLarge, 160, {}, 0x0B, 0xA0});
  lab.run(5s);
  EXPECT_TRUE(phone().has_printed("\n!!!! LARGE_IPPHONE_RESET !!!!\n"));
  ASSERT_EQ(phone().history().resets.size(), 1);
  EXPECT_THAT(phone().history().resets[0].at - ordered, about(1s));
}

TEST_P(FailOver, APulledCableDoesNotCountAgainstTheServer) {
  switch_on();
  ASSERT_TRUE(comes_to_use(1));
  phone().set_link(lab::Port::lan, false);
  lab.run(90s);
  phone().set_link(lab::Port::lan, true);
  EXPECT_TRUE(comes_to_use(1));
}

}  // namespace
}  // namespace tests::signalling
