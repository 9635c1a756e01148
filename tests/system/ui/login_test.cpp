// The hot-desk login screens, against the lab's call server.
#include "tests/support/menu_user.h"
#include "tests/support/trace_lines.h"

namespace tests {
namespace {

class Login : public MenuTest, public testing::WithParamInterface<Variant> {};

TEST_P(Login, LogsInCallsAndIsLoggedOut) {
  lab::Telephone& colleague = start_registered(202);
  server.setup().admits_anyone = false;
  server.add_account({"202"});
  server.add_account({"310", "1234"});
  const MenuUser user(lab, start(extension(201, GetParam().setup("", {{"HOTDESK_MODE", "1"}}))),
                      GetParam());
  ASSERT_TRUE(comes_to_show(*user, "To Login", 60s));
  const std::string prompt = GetParam().is_7730m() ? "Press SPEAKER" : "Press ENTER";
  EXPECT_TRUE(user.sees("To Login", prompt));
  user.press("OK OK 3109 LEFT");
  EXPECT_TRUE(user.sees("USER ID:310", prompt));
  user.press("OK LEFT");
  EXPECT_TRUE(user.sees("USER ID:310", prompt));
  user.press("OK 123 OK");
  EXPECT_TRUE(user.sees("PASSWORD:***", prompt));
  user.press("45 OK");
  EXPECT_TRUE(user.sees("EXT. ID LOGIN?", prompt));
  user.press("OK");
  ASSERT_TRUE(comes_to_register(310));

  call(*user, 202, colleague);
  user->hang_up();
  server.log_out("310");
  EXPECT_TRUE(comes_to_show(*user, "To Login", 2s));
  EXPECT_FALSE(user->has_printed("1234"));
}

TEST_P(Login, KeepsDigitsOffTheConsoleWhileARefusalBlocksTheKeys) {
  server.setup().admits_anyone = false;
  server.add_account({"310", "1234"});
  const MenuUser user(lab, start(extension(201, GetParam().setup("", {{"HOTDESK_MODE", "1"}}))),
                      GetParam());
  ASSERT_TRUE(comes_to_show(*user, "To Login", 60s));
  user.press("OK 310 OK 9999 OK OK");
  ASSERT_TRUE(comes_to_print(*user, "verchk_err_cnt"));
  user.press("7");
  EXPECT_TRUE(user->has_printed("[Block Idle mode Key operation]"));
  EXPECT_FALSE(user->has_printed("keyid=7,"));
}

/// A hot-desk telephone whose idle screen asks for a login.
class LoginScreens : public MenuTest {
 protected:
  explicit LoginScreens(const Variant& variant = Variant{"7750K"})
      : user{lab, start(extension(201, variant.setup("", {{"HOTDESK_MODE", "1"}}))), variant} {}

  void SetUp() override { ASSERT_TRUE(comes_to_show(*user, "To Login", 60s)); }

  const MenuUser user;
};

class LoginScreensOnTheFontLcd : public LoginScreens {
 protected:
  LoginScreensOnTheFontLcd() : LoginScreens(Variant{"7750K", "KOR"}) {}
};

TEST_F(LoginScreens, EachWayBackLeadsOneScreenBackWithWhatWasEntered) {
  user.press("OK 31 END");
  EXPECT_TRUE(user.sees("To Login", "Press ENTER"));
  user.press("OK 3 LEFT");
  EXPECT_TRUE(user.sees("USER ID:", "Press ENTER"));
  user.press("CANCEL");
  EXPECT_TRUE(user.sees("To Login", "Press ENTER"));

  user.press("OK 310 OK 12 END");
  EXPECT_EQ(user->lcd()[0], "USER ID:310");
  user.press("OK 1 LEFT LEFT");
  EXPECT_EQ(user->lcd()[0], "USER ID:310") << "the identifier is the input again";
  user.press("OK 1234 OK");
  EXPECT_TRUE(user.sees("EXT. ID LOGIN?", "Press ENTER"));
  user.press("END");
  EXPECT_TRUE(user.sees("To Login", "Press ENTER"));
  EXPECT_EQ(user->setting("HOTDESK_ID"), "310");
}

// At a refusal only the two choices act: 2 asks for a login again, and 1 asks the server to log
// the user in all the same.
TEST_F(LoginScreens, AtARefusalOnlyTheTwoChoicesAct) {
  server.setup().admits_anyone = false;
  server.add_account({"300", "4711"});
  server.refuse_with(17);
  user.press("OK 300 OK 4711 OK OK");
  ASSERT_TRUE(comes_to_show(*user, "LOGIN:1 CANCEL:2"));
  user.press("3 OK END CANCEL 0");
  EXPECT_TRUE(user.sees("DEFAULT PASSWORD", "LOGIN:1 CANCEL:2"));
  user.press("2");
  EXPECT_TRUE(user.sees("To Login", "Press ENTER"));

  user.press("OK 300 OK 4711 OK OK");
  ASSERT_TRUE(comes_to_show(*user, "LOGIN:1 CANCEL:2"));
  server.forget_reports();
  user.press("1");
  EXPECT_TRUE(
      lab.run_until([&] { return !server.reports(lab::kRegistrationRequest).empty(); }, 2s));
}

// The trace tells of each key at the login screens and of the screen it came to, but not which key,
// for what is typed there is an identifier and a password; a refusal's screen is traced as it
// opens.
TEST_F(LoginScreens, TheTraceNamesTheScreenOfEachKeyButNotTheKey) {
  server.setup().admits_anyone = false;
  server.add_account({"300", "4711"});
  server.refuse_with(17);
  user->shell(R"(dbgcmd "set sys spylevel 1")");
  user->history().console.clear();
  user.press("OK 300 OK 4711 OK OK");
  ASSERT_TRUE(comes_to_show(*user, "LOGIN:1 CANCEL:2"));
  // Each key: two lines, the second with the screen's state.
  std::vector<std::string> expected;
  for (const int state : {75, 76, 76, 76, 76, 77, 77, 77, 77, 77, 78}) {
    expected.push_back("EXTENSION LOGIN");
    expected.push_back("EXTENSION LOGIN menu_state(" + std::to_string(state) + ")%");
  }
  std::vector<std::string> login_lines;
  for (const std::string& line : trace_lines(user->console())) {
    if (line.starts_with("EXTENSION LOGIN")) login_lines.push_back(line);
  }
  EXPECT_EQ(login_lines, expected);
  EXPECT_TRUE(user->has_printed("[MCU]: ORV_IDLE_MODE"));
  EXPECT_FALSE(user->has_printed("Key Down("));
  EXPECT_FALSE(user->has_printed("Key Up event("));
}

// An empty identifier and a password of fewer than four digits are not taken, and a fifth digit
// is refused on the console; the user is stored as the telephone's own before the login is tried.
TEST_F(LoginScreens, TakesAnIdentifierAndFourDigitsAndStoresThemAsTheTelephonesOwn) {
  user.press("OK OK");
  EXPECT_TRUE(user.sees("USER ID:", "Press ENTER"));
  user.press("310 OK 123 OK");
  EXPECT_TRUE(user.sees("PASSWORD:***", "Press ENTER"));
  user->history().console.clear();
  user.press("45");
  EXPECT_TRUE(user.sees("PASSWORD:****", "Press ENTER"));
  EXPECT_TRUE(user->has_printed("] password: 4 digits...\n"));
  user.press("OK");
  EXPECT_TRUE(user.sees("EXT. ID LOGIN?", "Press ENTER"));
  for (const auto& [name, value] : lab::Settings{{"HOTDESK_ID", "310"},
                                                 {"PHONE_ID", "310"},
                                                 {"HOTDESK_PW", "1234"},
                                                 {"PHONE_PASS", "1234"}}) {
    EXPECT_EQ(stored(*user, name), value) << name;
  }
}

// The cursor stands after what the first line holds while an identifier or a password is typed,
// two cells a character on the font LCD, and is off on the other screens.
TEST_F(LoginScreensOnTheFontLcd, TheCursorFollowsTheTypedTextOnlyWhileItIsTyped) {
  constexpr int kCursor = 2;
  constexpr int kAddress = 8;
  const struct {
    const char* keys;
    const char* first_line;
    std::optional<int> column;  // none where the cursor is off
  } steps[] = {
      {"OK", "USER ID:", 16},
      {"31", "USER ID:31", 20},
      {"LEFT", "USER ID:3", 18},
      {"0 OK", "PASSWORD:", 18},
      {"12", "PASSWORD:**", 22},
      {"END", "USER ID:30", 20},
      {"OK 1234 OK", "EXT. ID LOGIN?", {}},
      {"CANCEL", "To Login", {}},
  };
  for (const auto& [keys, first_line, column] : steps) {
    user.press(keys);
    EXPECT_EQ(user->lcd()[0], first_line) << keys;
    EXPECT_EQ(font_register(*user, kCursor), column ? 5 : 0) << keys;
    if (column) {
      EXPECT_EQ(font_register(*user, kAddress), *column) << keys;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Every, Login, kEveryModel, testing::PrintToStringParamName());

}  // namespace
}  // namespace tests
