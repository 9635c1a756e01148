// A user logs in at a hot-desk telephone, is refused, and is logged out.
#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

class HotDesk : public WithCallServer {
 protected:
  explicit HotDesk(const lab::CallServerSetup& setup = {}) : WithCallServer(setup) {
    server.setup().admits_anyone = false;
    server.add_account({.number = "300", .password = "4711"});
  }

  lab::Telephone& start_desk(int place) {
    lab::Telephone& desk = start(extension(place, {.settings = {{"HOTDESK_MODE", "1"}}}));
    EXPECT_TRUE(comes_to_show(desk, "To Login"));
    return desk;
  }

  static void log_in(lab::Telephone& desk, std::string_view id, std::string_view password) {
    desk.press("OK");
    desk.dial(id);
    desk.press("OK");
    desk.dial(password);
    desk.press("OK");
    desk.press("OK");
  }
};

using HotDeskLogin = InEachDialect<HotDesk>;
INSTANTIATE_TEST_SUITE_P(Both, HotDeskLogin, kDialects, dialect_name);

TEST_P(HotDeskLogin, KeysBelongToTheLoginScreensUntilTheUserIsIn) {
  lab::Telephone& desk = start_desk(201);
  server.send(address_of(201), lab::order::show("Too early"));
  lab.run(30s);
  EXPECT_THAT(desk.lcd(), ElementsAre("To Login", "Press ENTER"));
  EXPECT_THAT(server.reports(), IsEmpty());

  log_in(desk, "300", "4711");
  ASSERT_TRUE(comes_to_register(300));
  EXPECT_TRUE(desk.shows("Extension 300"));
  EXPECT_THAT(server.reports(lab::kEventReport), IsEmpty());
  desk.press("OK");
  EXPECT_EQ(server.reports(lab::kEventReport).size(), 1);

  server.log_out("300");
  lab.run(60s);
  EXPECT_THAT(desk.lcd(), ElementsAre("To Login", "Press ENTER"));
  EXPECT_EQ(server.reports(lab::kLogoutResponse).size(), 1);
  log_in(desk, "300", "4711");
  EXPECT_TRUE(comes_to_register(300));
}

TEST_F(HotDesk, AWrongLoginBlocksTheKeysForFiveSeconds) {
  lab::Telephone& desk = start_desk(201);
  const struct {
    const char *id, *password, *refusal;
  } tries[] = {{"300", "0000", "INVALID PASSWORD"}, {"301", "4711", "INVALID USER ID"}};
  for (const auto& attempt : tries) {
    log_in(desk, attempt.id, attempt.password);
    ASSERT_TRUE(comes_to_show(desk, attempt.refusal));
    const lab::Time refused = lab.now();
    desk.press("OK");
    EXPECT_THAT(desk.lcd(), ElementsAre(attempt.refusal, "Please try again"));
    ASSERT_TRUE(comes_to_show(desk, "To Login"));
    EXPECT_THAT(lab.now() - refused, about(5s));
  }
  // The count of refusals is only ever cleared, before and after the pause.
  EXPECT_TRUE(desk.has_printed("\nkp_mcb.verchk_err_cnt=0\n"));
  EXPECT_TRUE(desk.has_printed(" Ver Chk Error occur 0 times.\n"));
  EXPECT_FALSE(desk.has_printed("verchk_err_cnt=1"));
  EXPECT_FALSE(desk.has_printed("occur 1 times"));
}

TEST_F(HotDesk, EachLoginRefusalOffersTheChoice) {
  lab::Telephone& desk = start_desk(201);
  std::uint8_t code = 17;
  for (const char* text :
       {"DEFAULT PASSWORD", "USER IS BUSY", "COS_LIMIT ERROR", "CANNOT LOGOUT"}) {
    server.refuse_with(code++);
    log_in(desk, "300", "4711");
    ASSERT_TRUE(comes_to_show(desk, "LOGIN:1 CANCEL:2"));
    EXPECT_EQ(desk.lcd().front(), text);
    EXPECT_TRUE(desk.has_printed("] Login error = " + std::to_string(code - 1) + "\n"));
    desk.press("2");
  }
}

// An answer with a code that is neither a refusal nor a login error changes nothing: the desk goes
// on asking, and neither blocks its keys nor shows the login screen again.
TEST_F(HotDesk, AnAnswerWithACodeThatMeansNothingChangesNothing) {
  int place = 201;
  for (const std::uint8_t code : {12, 14, 16, 21}) {
    lab::Telephone& desk = start_desk(place++);
    desk.shell(R"(dbgcmd "set sys spylevel 1")");
    server.refuse_with(code);
    desk.history().screens.clear();
    log_in(desk, "300", "4711");
    bool registering = desk.has_shown("Registering...");
    desk.history().screens.clear();
    // The first answer, to a request in KP form, only shows that the dialect is still unknown.
    ASSERT_TRUE(comes_to_show(desk, "SYSTEM : KP", 15s)) << int{code};
    registering = registering || desk.has_shown("Registering...");
    EXPECT_TRUE(registering) << int{code};
    EXPECT_TRUE(desk.has_printed(" : ##### Unknown System #####\r\n")) << int{code};
    lab.run(15s);
    EXPECT_FALSE(desk.has_shown("To Login")) << int{code};
    EXPECT_TRUE(desk.shows("Retry Count : 2")) << int{code};
    desk.switch_off();
  }
}

// A reconnect order while a login waits for its answer brings the login screen back, and the desk
// asks no more until the user logs in again.
TEST_F(HotDesk, AReconnectOrderEndsTheLoginThatWaits) {
  lab::Telephone& desk = start_desk(201);
  server.fall_silent();
  log_in(desk, "300", "4711");
  lab.run(1s);
  ASSERT_FALSE(server.reports(lab::kRegistrationRequest).empty());
  server.send(address_of(201), large(48, "00"));
  EXPECT_TRUE(comes_to_show(desk, "To Login", 2s));
  server.forget_reports();
  lab.run(30s);
  EXPECT_THAT(server.reports(lab::kRegistrationRequest), IsEmpty());
  EXPECT_THAT(desk.lcd(), ElementsAre("To Login", "Press ENTER"));
}

TEST_F(HotDesk, AForcedLoginTakesTheExtensionFromAnotherDesk) {
  lab::Telephone& first = start_desk(201);
  lab::Telephone& second = start_desk(202);
  log_in(first, "300", "4711");
  ASSERT_TRUE(comes_to_register(300));
  log_in(second, "300", "4711");
  ASSERT_TRUE(comes_to_show(second, "DUPLICATED ID"));

  second.press("1");
  EXPECT_TRUE(second.has_shown("Wait A Moment !!") && second.has_shown("Extension Login..."));
  EXPECT_TRUE(comes_to_show(second, "Extension 300", 2s));
  EXPECT_TRUE(comes_to_show(first, "To Login", 2s));
}

// Once logged out, the desk neither tests the link nor asks to register until the next login.
TEST_F(HotDesk, ALoggedOutDeskSendsNothing) {
  lab::Telephone& desk = start_desk(201);
  log_in(desk, "300", "4711");
  ASSERT_TRUE(comes_to_register(300));
  server.log_out("300");
  ASSERT_TRUE(comes_to_show(desk, "To Login", 5s));
  server.forget_reports();
  lab.run(60s);
  EXPECT_THAT(server.reports(lab::kLinkTest), IsEmpty());
  EXPECT_THAT(server.reports(lab::kRegistrationRequest), IsEmpty());
}

// A telephone that is no hot desk keeps its registration when told to log out.
TEST_F(HotDesk, ATelephoneThatIsNoHotDeskIgnoresTheLogout) {
  lab::Telephone& phone = start_registered(300, {.settings = {{"PHONE_PASS", "4711"}}});
  server.forget_reports();
  server.log_out("300");
  EXPECT_TRUE(comes_to_print(phone, "Hotdesk function disabled...skip logout request !!", 5s));
  lab.run(10s);
  EXPECT_THAT(server.reports(lab::kLogoutResponse), IsEmpty());
  EXPECT_TRUE(phone.shows("Extension 300"));
}

}  // namespace
}  // namespace tests::signalling
