// The developer shell's command table, its word limit and its echo, at the console.
#include "pform/vxworks/mxp/src/debug_shell.h"

#include <gmock/gmock.h>

#include <array>
#include <string>

#include "host/kernel/console.h"
#include "host/program/events.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/clock.h"
#include "port/shell.h"
#include "tests/support/in_task.h"
#include "tests/support/new_program.h"

namespace tests {
namespace {

using namespace orv;
using testing::HasSubstr;
using testing::Not;

// The fixture makes itself the receiver of the host's events, so console output reaches console()
// and gathers in `printed`. Most tests go through run(), which empties that text first; a test
// that drives the shell directly has to clear it itself. The destructor withdraws the
// registration, so that the host is not left with a pointer to a fixture that is gone.
class DebugShell : public testing::Test, host::Events {
 protected:
  DebugShell() {
    host::report_events_to(this);
    // Lines that earlier tests traced with no trace task to take them are counted, and told as
    // discarded before the next line: this one takes that notice.
    in_task([] {
      // The trace call needs an executive environment, so this comes first in the task.
      mvxCreate();
      Xspy(0, SPY_FATAL, "test starts");
    });
  }
  ~DebugShell() override { host::report_events_to(nullptr); }

  /// Runs one command line, and returns what it printed.
  std::string run(std::string_view line) {
    printed.clear();
    in_task([&] {
      // Every command line gets a new environment, yet added commands and trace thresholds outlast
      // it: the tests add or set them in one call and see them in the next.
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
// There is one name more than there is room for, and the last, c42, is the one to be refused. Two
// digits in each make the alphabetical order the same as the order of the indexes, which the
// expected help text relies on.
constexpr std::array<const char*, kRoom + 1> kNames = {
    "c00", "c01", "c02", "c03", "c04", "c05", "c06", "c07", "c08", "c09", "c10",
    "c11", "c12", "c13", "c14", "c15", "c16", "c17", "c18", "c19", "c20", "c21",
    "c22", "c23", "c24", "c25", "c26", "c27", "c28", "c29", "c30", "c31", "c32",
    "c33", "c34", "c35", "c36", "c37", "c38", "c39", "c40", "c41", "c42"};

// It prints the word as typed, not the name as registered, so "C00" gives "ran C00": the look-up
// ignores case but leaves the word alone.
int print_name(dbg_args argv) {
  return XdbgPrintf("ran %s\n", argv[0].data());
}

TEST_F(DebugShell, TakesFortyTwoCommandsBesideItsOwnAndRefusesTheNext) {
  // The count of 42 holds only for a table to which nothing has been added yet, hence the new
  // program.
  in_a_new_program([&] {
    // Added in reverse, so that each goes to the front of the rows behind the separator.
    for (std::size_t row = kRoom; row-- > 0;)
      EXPECT_EQ(kv_add_cmd(kNames[row], print_name, kNames[row]), 1) << row;
    // An accepted command answers 1, a refused one 0. The refused one must not be found afterwards
    // either, which the run of c42 below checks.
    EXPECT_EQ(kv_add_cmd(kNames[kRoom], print_name, "one too many"), 0);

    EXPECT_EQ(run("C00"), "ran C00\n");
    EXPECT_EQ(run("c41"), "ran c41\n");
    EXPECT_EQ(run("wait 2"), "") << "a command of its own, behind the added ones";
    EXPECT_EQ(run("c42"), "Unknown command c42\n");
    EXPECT_EQ(run("echo"), "use: echo on|off\ndbgcmd mode command line echo off\n");

    std::string expected = "MXP Debug Application Command List\n";
    const auto row = [&](std::string_view name, std::string_view help) {
      // Names are aligned on the right in 23 columns: "Command" gets 16 spaces. The separator is
      // longer than that and gets none; without the test, the unsigned subtraction would wrap
      // round to a huge count.
      expected += std::string(name.size() < 23 ? 23 - name.size() : 0, ' ') + std::string(name) +
                  ' ' + std::string(help) + '\n';
    };
    row("Command", "Description");
    row("?", "Displays Command Help Table");
    row("help", "Displays Command Help Table");
    row("echo", "Controls Command Line Echo");
    row("-----------------------------", "User Commands");
    row("break", "Debug Breakpoint");
    // The added commands are sorted in among the shell's own, so c00 to c41 stand between "break"
    // and "dump".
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
    // A name that is already in the table is accepted again, with the same answer of 1, and takes
    // up a second row.
    EXPECT_EQ(kv_add_cmd("twice", second_of_two, "second"), 1);
    EXPECT_EQ(run("TWICE"), "the second\n");
  });
}

// The count includes the command itself, which is argv[0].
int count_words(dbg_args argv) {
  return XdbgPrintf("%zu words, the last %s\n", argv.size(), argv.back().data());
}

TEST_F(DebugShell, GivesACommandAtMostAHundredWords) {
  in_a_new_program([&] {
    kv_add_cmd("words", count_words, "counts");
    std::string line = "words";
    // 120 words in all, short enough that the whole line is read.
    for (int word = 1; word <= 120; ++word) line += word == 99 ? " L" : word < 99 ? " x" : " M";
    // The command is the first word, so the hundredth is the one numbered 99, marked L. The words
    // marked M come after it and must be dropped, not cause an error.
    EXPECT_EQ(run(line), "100 words, the last L\n");
    // A tab or a run of spaces separates words, and a semicolon ends the command: "3 4" is not
    // counted.
    EXPECT_EQ(run("words\t1  2;3 4"), "3 words, the last 2\n");
  });
}

TEST_F(DebugShell, EchoesEachLineOnlyWhileEchoIsOn) {
  printed.clear();
  in_task([] {
    mvxCreate();
    // All the input is typed before the shell starts to read. The cases in it: "ECHO" is matched
    // whatever its case, but its argument "OFF" is not, so that line gives the usage and echo
    // stays on; "echo off" is itself still echoed, as it takes effect only when it runs; a line
    // that starts with # prints nothing; and the "break" after "exit" is not read at all.
    host::console_type(
        "echo on\nbreak\necho loud\nECHO OFF\necho off\nbreak\n  # note\nexit\nbreak\n");
    host::console_end_input();
    // Without a line, dbgcmd reads commands from the console until it is told to exit.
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

// Each line is read into the same buffer, so nothing of a longer line before may follow a word.
TEST_F(DebugShell, ALineLeavesNothingOfALongerOneBeforeIt) {
  printed.clear();
  in_task([] {
    mvxCreate();
    // The second word is a prefix of the first. If the terminator were missing, the buffer would
    // still read "shorten" on the second line.
    host::console_type("shorten the line\nshort\nexit\n");
    host::console_end_input();
    dbgcmd(std::nullopt);
  });
  EXPECT_EQ(printed,
            "Escaping to MXP command shell. Use 'dbgexit' to exit.\n"
            "MXP>shorten the line\nUnknown command shorten\n"
            "MXP>short\nUnknown command short\n"
            "MXP>exit\n");
}

// Pads `text` on the right to `width`, as "%-Ns" does.
std::string left(std::string_view text, std::size_t width) {
  // A text that is already too wide is kept whole, and the test keeps the unsigned subtraction
  // from wrapping.
  return std::string(text) + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

TEST_F(DebugShell, SpyShowsAndSetsTheThresholdsOfTheTraceKeys) {
  in_a_new_program([&] {
    // The answer is the number of the new key. The first added is 2, because ROOT has 1 and 0
    // stands for all keys. Names are given in small letters here and shown in capitals.
    EXPECT_EQ(kv_spy_table_add_entry("dsp", SPY_OFF), 2);
    EXPECT_EQ(kv_spy_table_add_entry("lcd", SPY_EVENT), 3);
    EXPECT_EQ(kv_spy_table_add_entry("zap", SPY_ENTER), 4);

    const std::string usage =
        "SPY Debug Commands:\n"
        "  spy           -- Show table\n"
        "  spy key       -- Show level of key specfied\n"
        "  spy key level -- Set level\n"
        "  spy -l        -- Show possible levels\n"
        "  spy default   -- Set levels to default\n";
    const std::string rule = "----- " + std::string(16, '-') + "  " + std::string(24, '-') + "  " +
                             std::string(24, '-') + "\r\n";
    // "Destination" is padded to 20 columns although its rule and its rows are 24 wide. The
    // comparison is exact, so the difference matters.
    const std::string header = rule + "      " + left("Key", 16) + "  " + left("Level", 24) + "  " +
                               left("Destination", 20) + "\r\n" + rule;
    const auto key = [](std::string_view number, std::string_view name, std::string_view level) {
      return "(" + std::string(number) + ") " + left(name, 16) + "  " + left(level, 24) + "  " +
             left("dbgPort", 24) + "\r\n";
    };
    const std::string root = key("  1", "ROOT", "Minor Unexpected Event");
    const std::string dsp = key("  2", "DSP", "Spy Trace Off");
    const std::string lcd = key("  3", "LCD", "Normal Event");
    const std::string zap = key("  4", "ZAP", "Function Entry");

    EXPECT_EQ(run("spy"), usage + header + root + dsp + lcd + zap);
    EXPECT_EQ(run("spy -l"),
              "0 => General Information\n1 => Function Entry\n2 => Normal Event\n"
              "3 => Minor Unexpected Event\n4 => Major Unexpected Event\n5 => Fatal Error\n"
              "6 => Spy Trace Off\n");
    // Too many words give the usage before the key is looked up: the unknown key on the next line
    // gets the same answer, not "spy key not found."
    EXPECT_EQ(run("spy lcd 2 3"), usage);
    EXPECT_EQ(run("spy nothing 2 3"), usage);
    // A key may be given by its name in any case or by its number, and the row shown is the same.
    EXPECT_EQ(run("spy Lcd"), header + lcd);
    EXPECT_EQ(run("spy root"), header + root);
    EXPECT_EQ(run("spy 2"), header + dsp);
    EXPECT_EQ(run("spy 0"), header + key("  0", "All Keys", "Minor Unexpected Event"));
    EXPECT_EQ(run("spy zap"), header + zap);
    EXPECT_EQ(run("spy 4"), header + zap);
    EXPECT_EQ(run("spy 5"), header) << "the end marker";
    // To show a number beyond the rows in use is no error: the header comes without a row. To set
    // such a number is refused, as the lines for 75 and -1 below check.
    EXPECT_EQ(run("spy 74"), header);
    EXPECT_EQ(run("spy 75"), header);
    EXPECT_EQ(run("spy nothing"), "spy key not found.\n");
    EXPECT_EQ(run("spy nothing 2"), "spy key not found.\n");
    EXPECT_EQ(run("spy 75 2"), "spy key not found.\n");
    EXPECT_EQ(run("spy -1 2"), "spy key not found.\n");
    EXPECT_EQ(run("spy lcd loud"), "spy level not found.\n");

    // A level word is matched by containment, against the keywords in their order.
    const struct {
      const char* word;
      const char* description;
    } levels[] = {
        {"info", "General Information"},
        {"xEnTeRx", "Function Entry"},
        {"event", "Normal Event"},
        {"minor", "Minor Unexpected Event"},
        {"MAJOR", "Major Unexpected Event"},
        {"fatal", "Fatal Error"},
        {"off", "Spy Trace Off"},
        {"offinfo", "General Information"},
        {"majorminor", "Minor Unexpected Event"},
        {"4", "Major Unexpected Event"},
        {"afatal", "Fatal Error"},
        {"7", ""},
    };
    // Each word is set and then read back through the key's number. "offinfo" contains both "info"
    // and "off" and gives level 0, and "majorminor" gives minor: the lower level wins, wherever
    // its keyword stands in the word. A digit is taken as the level itself, even 7, which has no
    // description.
    for (const auto& [word, description] : levels) {
      EXPECT_EQ(run(std::string("spy lcd ") + word), "") << word;
      EXPECT_EQ(run("spy 3"), header + key("  3", "LCD", description)) << word;
    }

    EXPECT_EQ(run("spy 0 fatal"), "");
    EXPECT_EQ(run("spy"), usage + header + key("  1", "ROOT", "Fatal Error") +
                              key("  2", "DSP", "Fatal Error") + key("  3", "LCD", "Fatal Error") +
                              key("  4", "ZAP", "Fatal Error"));
    EXPECT_EQ(XspyGetLevel(0), SPY_FATAL) << "row 0 is set too";
    // Each key goes back to the level that it was added with, not to one common level: DSP is off
    // again, LCD at normal events.
    EXPECT_EQ(run("spy default"), "");
    EXPECT_EQ(run("spy"), usage + header + root + dsp + lcd + zap);
    EXPECT_EQ(XspyGetLevel(0), SPY_MINOR);
  });
}

// A routine for "exe" to call, which shows each of its arguments in a digit of its own.
int test_exe_digits(int first, int second, int third, int fourth) {
  // The added 0x10000 keeps the result at five digits, so that arguments of 0 still show as zeros
  // and a call without arguments gives 10000.
  return first * 0x1000 + second * 0x100 + third * 0x10 + fourth + 0x10000;
}
// This enters the routine among the shell's symbols, where "lkup" finds its address for the test
// of "exe".
SHELL_ROUTINE(test_exe_digits);

// The milliseconds are hexadecimal, and become ticks at 500 a second, rounded up, at least one.
TEST_F(DebugShell, WaitDelaysTheCallerByItsMillisecondsRoundedUpToTicks) {
  // 3E9 is 1001 milliseconds, or 500.5 ticks, and so waits 501. FFFE and 10000 lie on either side
  // of FFFF, the value with a meaning of its own, and are ordinary delays.
  const struct {
    const char* line;
    std::uint32_t ticks;
  } cases[] = {
      {"wait 0", 1},  {"wait 1", 1},     {"wait 2", 1},        {"wait 3", 2},
      {"wait 10", 8}, {"wait 3E9", 501}, {"wait FFFE", 32767}, {"wait 10000", 32768},
  };
  for (const auto& [line, ticks] : cases) {
    in_task([&] {
      mvxCreate();
      const std::uint32_t before = port::tickGet();
      dbgcmd(line);
      EXPECT_EQ(port::tickGet() - before, ticks) << line;
    });
  }
  EXPECT_EQ(run("wait"), "wait <msec> :  No time specified\n");

  // FFFF waits until the task is resumed.
  in_task([] {
    mvxCreate();
    const port::TaskId waiter = port::taskSpawn("tWait", 50, 4096, [] { dbgcmd("wait FFFF"); });
    // As a plain number, FFFF would be 32768 ticks. After 40000 such a delay would be over, so a
    // task that is still suspended is not merely waiting for the clock.
    port::taskDelay(40'000);
    EXPECT_TRUE(port::taskIsSuspended(waiter));
    port::taskDelete(waiter);
  });
}

TEST_F(DebugShell, ExeCallsTheRoutineAtAnAddressWithAtMostThreeArguments) {
  // The address is the one that the operating system's shell lists for the routine.
  const port::ShellSymbol* lkup = port::ShellSymbol::first;
  while (lkup != nullptr && std::string_view(lkup->name) != "lkup") lkup = lkup->next;
  ASSERT_NE(lkup, nullptr);
  printed.clear();
  in_task([&] {
    const port::ShellValue part{0, "test_exe_digits"};
    lkup->invoke(std::span(&part, 1));
  });
  // The address is the eight digits behind the first "0x" that "lkup" printed; "exe" takes it
  // without the prefix.
  const std::string address = printed.substr(printed.find("0x") + 2, 8);

  // The fourth argument is dropped and the routine gets 0 for it: 0x10000 + 0x1000 + 0x200 + 0x30
  // is 11230, where 11234 would show that the 4 had arrived.
  EXPECT_EQ(run("exe " + address + " 1 2 3 4"), " ret value= 11230");
  EXPECT_EQ(run("exe " + address + " a b"), " ret value= 1ab00");
  EXPECT_EQ(run("exe " + address), " ret value= 10000");
  EXPECT_EQ(run("exe"), "no addr..");
  EXPECT_EQ(run("exe 0"), "no routine that takes numbers at that address\n");
}

TEST_F(DebugShell, DumpShowsWholeLinesOfEightWordsFromTheEvenAddress) {
  // The system has no task "XDBG", which the command looks for first, and traces so.
  const std::string missing = "00:00:00[000] : ROOT: XtIdentify Didn't Properly Identify XDBG.\r\n";
  const std::string first = "94100000    0012  ABCD  0000  0000  0000  0000  0000  0000\r\n";
  const std::string second = "94100010    0000  0000  0000  0000  0000  0000  0000  0000\r\n";
  // The memory outlives a test, so the two lines are cleared first.
  for (const char* line : {"94100000", "94100008", "94100010", "94100018"}) {
    // Each command writes eight bytes, so the four addresses cover the 32 bytes of two lines.
    EXPECT_EQ(run(std::string("mod ") + line + " 0 0 0 0 0 0 0 0"), "");
  }
  // Only the bytes given are written.
  EXPECT_EQ(run("mod 94100003 cd"), "");
  // Bytes 1 to 3 now hold 12, ab and cd, which the dump shows as the 16-bit words 0012 and ABCD.
  EXPECT_EQ(run("mod 94100001 12 ab"), "");
  // The odd address is rounded down to 94100000.
  EXPECT_EQ(run("dump 94100001"), missing + first);
  EXPECT_EQ(run("dump 94100000 8"), missing + first);
  // Eight words fill one line; a ninth brings the whole of the next.
  EXPECT_EQ(run("dump 94100000 9"), missing + first + second);
  EXPECT_EQ(run("dump"), "");

  // It pauses a tick after each line, and its result is 0.
  in_task([] {
    mvxCreate();
    const std::array<std::string_view, 3> words = {"dump", "94100000", "9"};
    for (const std::size_t count : {1, 2, 3}) {
      const std::uint32_t start = port::tickGet();
      EXPECT_EQ(XdbgCmdExecute(std::span(words).first(count)), 0) << count;
      // "dump" alone shows nothing and takes no time, an address alone shows one line, and nine
      // words show two: 0, 1 and 2 ticks.
      EXPECT_EQ(port::tickGet() - start, count == 1 ? 0U : count - 1) << count;
    }
  });
}

TEST(DebugShellTexts, StricmpFoldsLettersAndGivesTheDifferenceOfTheFirstPairThatDiffers) {
  const struct {
    const char* a;
    const char* b;
    int difference;
  } cases[] = {
      {"exit", "EXIT", 0}, {"abc", "abd", -1},    {"abd", "ABC", 1}, {"ab", "abc", -'c'},
      {"abc", "ab", 'c'},  {"", "", 0},           {"", "a", -'a'},   {"xbc", "Abc", 'x' - 'a'},
      {"Z", "a", 25},      {"[", "{", '[' - '{'},
  };
  // The end of a text counts as 0, so "ab" against "abc" gives -'c'. "Z" against "a" gives 25, as
  // both are compared as small letters. "[" and "{" differ by the same bit as a capital and its
  // small letter, but are no letters and must stay different.
  for (const auto& [a, b, difference] : cases)
    EXPECT_EQ(stricmp(a, b), difference) << a << ' ' << b;
}

TEST(DebugShellTexts, XsprintfCutsToTheBufferAndCountsWhatItKept) {
  std::array<char, 8> buffer{};
  // Seven characters and the terminator fill the buffer. The result is 7, not the 10 that snprintf
  // would give for the full length.
  EXPECT_EQ(Xsprintf(buffer, "%s", "abcdefghij"), 7);
  EXPECT_STREQ(buffer.data(), "abcdefg");
  EXPECT_EQ(Xsprintf(buffer, "%d", 12), 2);
  EXPECT_STREQ(buffer.data(), "12");
  // A buffer of no bytes has no room even for the terminator; one of a single byte takes only
  // that, which empties the text.
  EXPECT_EQ(Xsprintf(std::span(buffer).first(0), "%d", 12), 0);
  EXPECT_EQ(Xsprintf(std::span(buffer).first(1), "%d", 12), 0);
  EXPECT_STREQ(buffer.data(), "");
  EXPECT_EQ(XdbgPutS(""), 0);
  EXPECT_EQ(XdbgPrintf("%s", ""), 0);
}

TEST_F(DebugShell, AnAddedCommandSortsBehindTheSeparatorAndTheShellAnswersZero) {
  in_a_new_program([&] {
    // In ASCII, + comes before -, so a sort of the whole table would put this command ahead of the
    // separator.
    EXPECT_EQ(kv_add_cmd("+plus", print_name, "sorts before the separator's dashes"), 1);
    const auto row = [](std::string_view name, std::string_view help) {
      return std::string(23 - name.size(), ' ') + std::string(name) + ' ' + std::string(help) +
             '\n';
    };
    EXPECT_THAT(run("help"),
                HasSubstr(" User Commands\n" + row("+plus", "sorts before the separator's dashes") +
                          row("break", "Debug Breakpoint")));
    EXPECT_EQ(run("+PLUS"), "ran +PLUS\n");
    in_task([] {
      mvxCreate();
      // The shell's own result is 0 for a command that ran, and also for an empty list of words,
      // which must not be read for a first word.
      EXPECT_EQ(dbgcmd("+plus"), 0);
      EXPECT_EQ(XdbgCmdExecute({}), 0);
    });
  });
}

}  // namespace
}  // namespace tests
