// The console's line editor, the login and the shell, with routines of the test's own.
#include "port/shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/text.h"
#include "host/kernel/console.h"
#include "host/kernel/simulation.h"
#include "host/program/events.h"
#include "port/task.h"

namespace {

using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

int test_level = 3;
// Subtraction shows whether the arguments arrive in the right order.
int test_difference(int a, int b) {
  return a - b;
}
std::string_view test_same(std::string_view text) {
  return text;
}
// Runs in the shell's own task, so it is the shell that restarts.
void test_restart() {
  port::taskRestart(port::taskIdSelf());
}

SHELL_VARIABLE(test_level);
SHELL_ROUTINE(test_difference);
SHELL_ROUTINE(test_same);
SHELL_ROUTINE(test_restart);

// From `openssl passwd -6 -salt desk opensesame`.
constexpr std::string_view kHash =
    "$6$desk$spqhSmFuEmx5CeSSh1ZIuLj7WuYYdQ7.yQv81w1Z930QvHNQCzFYKxOn0tSfkk."
    "7ruWd1OtCiivwCwmGF7PyN/";

// Gives each test a newly started machine with a shell, and collects what the console prints
// through the Events callback.
class Shell : public testing::Test, host::Events {
 protected:
  Shell() {
    // The variable belongs to the test program and is not reset by the power cycle, so a value set
    // by an earlier test would remain.
    test_level = 3;
    host::report_events_to(this);
    host::power_off();
    host::power_on(
        {}, [] {}, [] { port::shellInit(20000); });
  }
  // The host must not go on reporting to a fixture that no longer exists.
  ~Shell() override { host::report_events_to(nullptr); }

  /// All that the console prints in answer.
  std::string type(std::string_view text) {
    host::console_type(text);
    // The shell runs only while simulated time passes. Taking the text out of printed_ afterwards
    // leaves the next call with its own output alone.
    host::run_until(host::now() + 1ms);
    return std::exchange(printed_, {});
  }

  /// The same without the echo and the prompt.
  std::string answer_to(const std::string& line) {
    const std::string all = type(line + '\n');
    // The echo ends at the first line break and the answer at the last prompt: "test_level\nvalue
    // = 3 = 0x3\n-> " yields "value = 3 = 0x3".
    const std::size_t start = all.find('\n') + 1;
    return all.substr(start, all.rfind("\n-> ") - start);
  }

  std::uint32_t address_of(const std::string& name) {
    const std::string listing = answer_to("lkup \"" + name + '"');
    return base::leading_number<std::uint32_t>(listing.substr(listing.find("0x")), 16);
  }

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
};

TEST_F(Shell, CallsRoutinesAndSetsVariablesAndRefusesWhatDoesNotFit) {
  // The lines share one session, so their order matters: test_level is set to 5, and the later
  // query shows that no refused line changed it. 010 is octal, so 32 - 8 = 24, and a missing
  // number counts as 0. The line with 5000 spaces would set 6 if its end were silently cut off.
  const std::pair<std::string, std::string> dialogue[] = {
      {"test_difference 0x20, 010", "value = 24 = 0x18"},
      {"  test_difference( -1,'a' ) ", "value = -98 = 0xffffff9e"},
      {"test_difference 7", "value = 7 = 0x7"},
      {R"(test_same "a, \"b\" \\ \x41")", R"(value = "a, "b" \ A")"},
      {R"(test_same "")", R"(value = "")"},
      {"test_level", "value = 3 = 0x3"},
      {"test_level=5", "value = 5 = 0x5"},
      {"test_level 6", "test_level is a variable, and cannot be called"},
      {R"(test_level = "six")", "wrong arguments for test_level"},
      {"test_level = 6, 7", "syntax error"},
      {"test_level =", "syntax error"},
      {"test_level = 0x100000006", "syntax error"},
      {"test_level = 6" + std::string(5000, ' ') + "0", "syntax error"},
      {"test_level", "value = 5 = 0x5"},
      {"test_same", "wrong arguments for test_same"},
      {"test_same 0x94000000", "wrong arguments for test_same"},
      {"test_same = 1", "test_same is a routine, and cannot be set"},
      {R"(test_same "open\)", "syntax error"},
      {"test_difference(1", "syntax error"},
      {"test_difference 1,2,3", "wrong arguments for test_difference"},
      {"test_difference 1,2,3,4,5,6,7,8,9,10,11,12,13", "syntax error"},
      {"no_such 1", "undefined symbol: no_such"},
  };
  for (const auto& [line, answer] : dialogue) EXPECT_EQ(answer_to(line), answer) << line;
}

TEST_F(Shell, CallsByTheAddressesThatItLists) {
  // The first two words become the arguments, 9 - 4 = 5.
  const std::uint32_t words[] = {9, 4, 0, 0};
  EXPECT_EQ(port::shellCallAddress(address_of("test_difference"), words), 5);
  // None of these may be called: an address just past a routine's own, a routine that takes text,
  // a variable, and two addresses that belong to nothing listed.
  for (const std::uint32_t address : {address_of("test_difference") + 4, address_of("test_same"),
                                      address_of("test_level"), 0U, 0xFFFFFFF0U}) {
    EXPECT_EQ(port::shellCallAddress(address, words), std::nullopt) << address;
  }
  EXPECT_EQ(test_level, 3);
}

TEST_F(Shell, EditsTheLineAndBringsBackEarlierOnes) {
  // Takes the first prompt out of the way, so that the next answer can be compared exactly.
  type("");
  EXPECT_EQ(type("ab\x7F"), "ab\b \b");
  // Ctrl-U drops the "ab" left over. Then 19 becomes 129 by a 2 typed left of the 9, and 12 by
  // deleting the 9. Enter takes the whole line although the cursor stands at its start.
  EXPECT_EQ(answer_to("\x15test_level = 19\x1B[D2\x1B[3~\x1B[Hx\b"), "value = 12 = 0xc");
  // One backspace removes the whole character, which is three bytes in UTF-8.
  EXPECT_EQ(answer_to("test_same \"a한\x7F\""), "value = \"a\"");
  // Two lines are in the history. The third Up stays at the oldest, Down and Up return to it, and
  // the typed 3 turns 12 into 123.
  EXPECT_EQ(answer_to("\x1B[A\x1B[A\x1B[A\x1B[B\x1B[A3"), "value = 123 = 0x7b");
  // A carriage return with a line feed counts as one Enter, so a single prompt comes back.
  EXPECT_EQ(type("\r\n"), "\n-> ");
}

TEST_F(Shell, AdmitsOnlyTheRightNameWithTheRightPassword) {
  port::shellLoginInstall("jq", kHash);
  EXPECT_EQ(type(""), "login: ");
  // Wrong password, wrong name, empty password, Ctrl-D in place of one, and the stored hash
  // itself.
  const std::string wrong[] = {"jq\nopensesam\n", "root\nopensesame\n", "jq\n\n", "jq\n\x04",
                               "jq\n" + std::string(kHash) + '\n'};
  for (const std::string& attempt : wrong) {
    EXPECT_THAT(type(attempt), EndsWith("Login incorrect\nlogin: ")) << attempt;
  }
  EXPECT_EQ(type("jq\nopensesame\n"), "jq\nPassword: \n-> ");
  // The password must not turn up in the history. The closing Ctrl-U empties the line for the next
  // command.
  EXPECT_THAT(type("\x1B[A\x1B[A\x15"), Not(HasSubstr("sesam")));
  // A restarted shell returns to its prompt without a new login; logout is what ends the session.
  EXPECT_THAT(type("test_restart\n"), EndsWith("-> "));
  EXPECT_THAT(type("logout\n"), EndsWith("login: "));
}

TEST_F(Shell, AHashThatCryptCannotHaveWrittenMatchesNothing) {
  for (const std::string hash : {"RdcwTmuaP", "", "*0", "*"}) {
    port::shellLoginInstall("jq", hash);
    // crypt can report failure with a string such as "*0", so a bare comparison of its result with
    // the stored hash could succeed. Each hash is tried with itself as the password and with an
    // empty one.
    for (const std::string& password : {hash, std::string()}) {
      EXPECT_THAT(type("jq\n" + password + '\n'), EndsWith("Login incorrect\nlogin: "));
    }
  }
}

}  // namespace
