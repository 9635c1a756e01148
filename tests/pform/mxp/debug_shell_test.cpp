// The developer shell's command table, its word limit and its echo, at the console.
#include "pform/vxworks/mxp/src/debug_shell.h"

#include <gmock/gmock.h>

#include <array>
#include <string>

#include "host/kernel/console.h"
#include "host/program/events.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "tests/support/in_task.h"
#include "tests/support/new_program.h"

namespace tests {
namespace {

using namespace orv;
using testing::HasSubstr;
using testing::Not;

class DebugShell : public testing::Test, host::Events {
 protected:
  DebugShell() { host::report_events_to(this); }
  ~DebugShell() override { host::report_events_to(nullptr); }

  /// Runs one command line, and returns what it printed.
  std::string run(std::string_view line) {
    printed.clear();
    in_task([&] {
      mvxCreate();
      dbgcmd(line);
    });
    return printed;
  }

  std::string printed;

 private:
  void console(std::string_view text) override { printed += text; }
};

// The names of the added commands, each with its own handler that prints the name.
constexpr std::size_t kRoom = 42;
constexpr std::array<const char*, kRoom + 1> kNames = {
    "c00", "c01", "c02", "c03", "c04", "c05", "c06", "c07", "c08", "c09", "c10",
    "c11", "c12", "c13", "c14", "c15", "c16", "c17", "c18", "c19", "c20", "c21",
    "c22", "c23", "c24", "c25", "c26", "c27", "c28", "c29", "c30", "c31", "c32",
    "c33", "c34", "c35", "c36", "c37", "c38", "c39", "c40", "c41", "c42"};

int print_name(dbg_args argv) {
  return XdbgPrintf("ran %s\n", argv[0].data());
}

TEST_F(DebugShell, TakesFortyTwoCommandsBesideItsOwnAndRefusesTheNext) {
  in_a_new_program([&] {
    // Added in reverse, so that each goes to the front of the rows behind the separator.
    for (std::size_t row = kRoom; row-- > 0;)
      EXPECT_EQ(kv_add_cmd(kNames[row], print_name, kNames[row]), 1) << row;
    EXPECT_EQ(kv_add_cmd(kNames[kRoom], print_name, "one too many"), 0);

    EXPECT_EQ(run("C00"), "ran C00\n");
    EXPECT_EQ(run("c41"), "ran c41\n");
    EXPECT_EQ(run("wait 2"), "") << "a command of its own, behind the added ones";
    EXPECT_EQ(run("c42"), "Unknown command c42\n");
    EXPECT_EQ(run("echo"), "use: echo on|off\ndbgcmd mode command line echo off\n");

    std::string expected = "MXP Debug Application Command List\n";
    const auto row = [&](std::string_view name, std::string_view help) {
      expected += std::string(name.size() < 23 ? 23 - name.size() : 0, ' ') + std::string(name) +
                  ' ' + std::string(help) + '\n';
    };
    row("Command", "Description");
    row("?", "Displays Command Help Table");
    row("help", "Displays Command Help Table");
    row("echo", "Controls Command Line Echo");
    row("-----------------------------", "User Commands");
    row("break", "Debug Breakpoint");
    for (std::size_t added = 0; added < kRoom; ++added) row(kNames[added], kNames[added]);
    row("dump", "Display memory:  <Start Address hex><No. of Words hex>");
    row("exe", "execute function:<Address hex><arg1 hex><arg2 hex><arg3 hex><arg4 hex>");
    row("mod", "Modify bytes:    <Start Address hex><Byte 1 hex>..<Byte N>");
    row("spy", "Set/Display Spy levels");
    row("wait", "wait <msec>");
    EXPECT_EQ(run("help"), expected);
  });
}

int first_of_two(dbg_args) {
  return XdbgPutS("the first\n");
}
int second_of_two(dbg_args) {
  return XdbgPutS("the second\n");
}

TEST_F(DebugShell, ALaterCommandOfTheSameNameIsTheOneFound) {
  in_a_new_program([&] {
    EXPECT_EQ(kv_add_cmd("twice", first_of_two, "first"), 1);
    EXPECT_EQ(kv_add_cmd("twice", second_of_two, "second"), 1);
    EXPECT_EQ(run("TWICE"), "the second\n");
  });
}

int count_words(dbg_args argv) {
  return XdbgPrintf("%zu words, the last %s\n", argv.size(), argv.back().data());
}

TEST_F(DebugShell, GivesACommandAtMostAHundredWords) {
  in_a_new_program([&] {
    kv_add_cmd("words", count_words, "counts");
    std::string line = "words";
    // 120 words in all, short enough that the whole line is read.
    for (int word = 1; word <= 120; ++word) line += word == 99 ? " L" : word < 99 ? " x" : " M";
    EXPECT_EQ(run(line), "100 words, the last L\n");
    EXPECT_EQ(run("words\t1  2;3 4"), "3 words, the last 2\n");
  });
}

TEST_F(DebugShell, EchoesEachLineOnlyWhileEchoIsOn) {
  printed.clear();
  in_task([] {
    mvxCreate();
    host::console_type(
        "echo on\nbreak\necho loud\nECHO OFF\necho off\nbreak\n  # note\nexit\nbreak\n");
    host::console_end_input();
    dbgcmd(std::nullopt);
  });
  // The console shows what is typed as it is read; the shell's echo writes each line once more.
  EXPECT_EQ(printed,
            "Escaping to MXP command shell. Use 'dbgexit' to exit.\n"
            "MXP>echo on\n"
            "dbgcmd mode command line echo on\n"
            "MXP>break\nbreak\n"
            "MXP>echo loud\necho loud\n"
            "use: echo on|off\ndbgcmd mode command line echo on\n"
            "MXP>ECHO OFF\nECHO OFF\n"
            "use: echo on|off\ndbgcmd mode command line echo on\n"
            "MXP>echo off\necho off\n"
            "dbgcmd mode command line echo off\n"
            "MXP>break\n"
            "MXP>  # note\n"
            "MXP>exit\n");
}

}  // namespace
}  // namespace tests
