// The desk, as `./run` starts it without a terminal: one scripted call, and its report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "lab/process.h"

namespace lab {
namespace {

using testing::HasSubstr;
using testing::Not;

// Runs the orv-lab program's desk command as a child process, without a terminal, and checks its
// exit status and printed report. Each test gets a temporary folder of its own, removed
// afterwards, and passes its options to run, which returns the outcome once the program has ended.
struct Outcome {
  int status;
  std::string output;
};

class DeskWithoutATerminal : public testing::Test {
 protected:
  DeskWithoutATerminal() {
    // mkdtemp replaces the six X in place with a unique ending, so it needs a string that it may
    // write to.
    std::string pattern = std::filesystem::temp_directory_path() / "orv-desk-XXXXXX";
    folder_ = mkdtemp(pattern.data());
  }
  ~DeskWithoutATerminal() override { std::filesystem::remove_all(folder_); }

  Outcome run(const std::string& options) const {
    // Input from /dev/null keeps the program off a terminal that the tests may be run from. popen
    // hands over standard output alone, so errors are merged into it.
    const std::string command = program_path("orv-lab").string() + " desk --folder " +
                                folder_.string() + " " + options + " </dev/null 2>&1";
    FILE* const pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    // Reads until the program closes its output, and only then is pclose called; the pipe is thus
    // drained and the program cannot block on it.
    for (std::size_t count = 0; (count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
      output.append(buffer.data(), count);
    }
    const int status = pclose(pipe);
    // An end by a signal has no exit status and becomes -1, which no test here expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

 private:
  std::filesystem::path folder_;
};

TEST_F(DeskWithoutATerminal, MakesOneCallAndReportsWhatEachEarpieceHeard) {
  const Outcome outcome = run("--audio none");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_THAT(outcome.output, HasSubstr("201 heard 660 Hz"));
  EXPECT_THAT(outcome.output, HasSubstr("202 heard 440 Hz"));
  EXPECT_THAT(outcome.output, HasSubstr("The call worked."));
}

TEST_F(DeskWithoutATerminal, HoldsTheBootKeyOn201AndSaysThatItDidNotRegister) {
  // Holding setup leads 201 into its setup menu, so it never registers. The desk must name the
  // step that failed and exit with 1.
  const Outcome outcome = run("--audio none --hold setup");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.output, HasSubstr("201  | >1. SYSTEM EASY WIZARD"));
  EXPECT_THAT(outcome.output,
              HasSubstr("this did not happen: Both find the call server and register, with 201 "
                        "started holding setup"));
  EXPECT_THAT(outcome.output, Not(HasSubstr("The call worked.")));
}

TEST_F(DeskWithoutATerminal, PlaysOnTheSoundDeviceItIsGiven) {
  const Outcome outcome = run("--audio no-such-device");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.output, HasSubstr("cannot play on the sound device no-such-device"));
}

}  // namespace
}  // namespace lab
