// A telephone as a program: its command line, console, signals, resets and control socket.
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "lab/dhcp_server.h"
#include "lab/process.h"
#include "lab/remote.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

class Program : public SystemTest {
 protected:
  /// Runs a program to its end, in the lab's folder. Returns its status and all that it wrote.
  std::pair<int, std::string> run(const std::string& program, const std::string& arguments) {
    const std::string command = "cd " + lab.folder().string() + " && timeout 60 " +
                                lab::program_path(program).string() + ' ' + arguments +
                                " </dev/null 2>&1";
    FILE* const pipe = popen(command.c_str(), "r");
    std::string output;
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    const int status = pclose(pipe);
    return {WEXITSTATUS(status), output};
  }
};

TEST_F(Program, GivesHelpOrOneClearLineAndMakesNoFile) {
  for (const char* program : {"orv7750k", "orv7730m", "orv-lab"}) {
    EXPECT_THAT(run(program, "--help"), testing::Pair(0, HasSubstr("Usage:")));
    EXPECT_THAT(run(program, "--wrong"), testing::Pair(1, HasSubstr("--wrong")));
  }
  std::ofstream(lab.folder() / "notes") << "not a socket";
  const std::pair<std::string, std::string> mistakes[] = {
      {"--set IPA", "KEY=VALUE"},         {"--set =1", "KEY=VALUE"},
      {"--hold menu", "linktest"},        {"--lan eth0", "tap:NAME"},
      {"--pc tap:", "tap:NAME"},          {"--seed -1", "--seed"},
      {"--clock fast", "real|manual"},    {"--clock manual", "--control"},
      {"--control no/where", "no/where"}, {"--control notes", "notes"},
  };
  for (const auto& [arguments, named] : mistakes) {
    const auto [status, output] = run("orv7750k", "--flash new.bin " + arguments);
    EXPECT_EQ(status, 1) << arguments;
    EXPECT_THAT(output, MatchesRegex("orv7750k: [^\n]+\n"));
    EXPECT_THAT(output, HasSubstr(named));
  }
  EXPECT_FALSE(fs::exists(lab.folder() / "new.bin"));
  EXPECT_EQ(fs::file_size(lab.folder() / "notes"), 12);
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(Program, ARefusedStartLeavesTheFlashUnmadeOrAsItWas) {
  {
    // A telephone that has run once, and has ended.
    lab::Process first({lab::program_path("orv7750k"), "--flash", lab.folder() / "old.bin",
                        "--clock", "manual", "--control", lab.folder() / "first.socket"},
                       lab.folder() / "errors");
    lab::Remote remote(&first, lab.folder() / "first.socket", 0ms, [](lab::Event&) {});
    remote.ask_to_run(100ms, false);
    remote.settle();
  }
  const std::string before = contents(lab.folder() / "old.bin");
  ASSERT_EQ(before.size(), 4 * 1024 * 1024);

  std::ofstream(lab.folder() / "notes") << "not a sound";
  const std::string refused[] = {
      "--mic missing.wav",    "--mic notes",          "--earpiece no/where.wav",
      "--pcap no/where.pcap", "--audio no-such-card", "--set ADSL_ID=" + std::string(20'000, 'x'),
  };
  for (const char* const flash : {"new.bin", "old.bin"}) {
    for (const std::string& arguments : refused) {
      const auto [status, output] =
          run("orv7750k", std::string("--flash ") + flash + " --set IPA=10.1.2.3 " + arguments);
      EXPECT_EQ(status, 1) << arguments;
      EXPECT_THAT(output, MatchesRegex("orv7750k: [^\n]+\n")) << arguments;
    }
  }
  EXPECT_FALSE(fs::exists(lab.folder() / "new.bin"));
  EXPECT_TRUE(contents(lab.folder() / "old.bin") == before);
}

TEST_F(Program, LeavesTheSocketOfARunningTelephoneAlone) {
  lab::Telephone& phone = start();
  EXPECT_EQ(fs::status(lab.folder() / "telephone1.socket").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(run("orv7750k", "--flash new.bin --control telephone1.socket").first, 1);
  EXPECT_TRUE(fs::exists(lab.folder() / "telephone1.socket"));
  EXPECT_EQ(phone.setting("IMAGE_INDEX"), "1");
}

TEST_F(Program, AnswersAtBothPromptsOnATerminalWhichItRestoresAfterCtrlC) {
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    alarm(60);
    execl(lab::program_path("orv7750k").c_str(), "orv7750k", "--no-login", "--flash",
          (lab.folder() / "new.bin").c_str(), nullptr);
    _exit(1);
  }
  const auto converse = [&](std::string_view typed, std::string_view awaited) {
    EXPECT_EQ(write(terminal, typed.data(), typed.size()), std::ssize(typed));
    std::string seen;
    for (char c = 0; !seen.ends_with(awaited) && read(terminal, &c, 1) == 1;) seen += c;
    EXPECT_THAT(seen, EndsWith(std::string(awaited)));
  };
  const auto is_cooked = [&] {
    termios modes{};
    return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
  };
  converse("", "-> ");
  converse("sys_getenx\x7Fv \"BOARD_TYPE\"\r", "value = \"7750K\"");
  converse("app_hw_reset\r", "[BOOTMSG] ");
  converse("dbgcmd\r", "MXP>");
  EXPECT_FALSE(is_cooked());

  converse("\x03", "");
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(is_cooked());
  close(terminal);
}

TEST_F(Program, AWrongLoginGetsNoShell) {
  // From `openssl passwd -1 -salt desk opensesame`.
  lab::Telephone& phone =
      start({.settings = {{"SHELL_USER", "ada"}, {"SHELL_PASS", "$1$desk$Pg7IwxFteYQgg8HqcjAZK1"}},
             .login = true});
  lab::Telephone& factory = start({.login = true});
  phone.type("ada\nopen\njq\nopensesame\nsys_setenv \"IN\", \"1\"\n\n");
  factory.type("jq\nRdcwTmuaP\njq\n\n");
  lab.run(3s);
  for (const lab::Telephone* each : {&phone, &factory}) {
    EXPECT_TRUE(each->has_printed("Login incorrect"));
    EXPECT_THAT(each->console(), Not(testing::ContainsRegex("\n-> |opensesame|RdcwTmuaP")));
  }
  phone.type("ada\nopensesame\n");
  EXPECT_EQ(phone.setting("IN"), std::nullopt);
}

TEST_F(Program, AResetKeepsTheClockAndTheSettingsButNotTheVariables) {
  lab::Telephone& phone = start({.settings = {{"COLOUR", "red"}}});
  lab.run(5s);
  const std::string at_first = phone.shell("MXCmdEcho");
  phone.shell("MXCmdEcho = 7");
  phone.shell(R"(sys_setenv "COLOUR", "green")");
  const lab::Time asked = lab.now();
  phone.type("app_hw_reset\n");
  lab.run(5s);
  phone.power_cycle();

  using Reset = lab::Stamped<std::string>;
  EXPECT_THAT(phone.history().resets,
              ElementsAre(Reset{asked, "chip"}, Reset{asked + 5s, "power"}));
  EXPECT_EQ(phone.shell("MXCmdEcho"), at_first);
  EXPECT_EQ(phone.setting("COLOUR"), "green");
}

TEST_F(Program, LitLampsGoOutAtAReset) {
  lab::Telephone& phone = start();
  ASSERT_TRUE(lab.run_until([&] { return phone.lamp("F01") != 0; }, 5s));
  phone.power_cycle();
  EXPECT_EQ(phone.lamp("F01"), 0);
}

/// The control socket itself, with no `lab::Telephone` to keep the requests well-formed.
class ControlSocket : public SystemTest {
 protected:
  const fs::path socket = lab.folder() / "socket";
  lab::Process process{{lab::program_path("orv7750k"), "--flash", lab.folder() / "flash", "--clock",
                        "manual", "--control", socket, "--no-login"},
                       lab.folder() / "errors"};
  std::vector<lab::Event> events;
  std::optional<lab::Remote> remote{std::in_place, &process, socket, 0ms,
                                    [this](lab::Event& event) { events.push_back(event); }};

  bool is_refused(const std::string& line) {
    remote->ask(line);
    return remote->settle().has_value();
  }
};

TEST_F(ControlSocket, AMalformedRequestGetsAnErrorAndChangesNothing) {
  const std::string malformed[] = {
      "",
      "run",
      "[]",
      "{}",
      R"({"do":5})",
      R"({"do":"dance"})",
      R"({"do":"quit"} x)",
      std::string("{\"do\":\"quit\"}\0x", 15),
      "{\"do\":\"\xFF\"}",
      std::string(100'000, '['),
      R"({"do":"quit"})" + std::string(400'000, ' '),
      R"({"do":"run"})",
      R"({"do":"run","ms":-1})",
      R"({"do":"run","ms":1.5})",
      R"({"do":"run","ms":"5"})",
      R"({"do":"run","ms":18446744073709551615})",
      R"({"do":"key","name":"F22","down":true})",
      R"({"do":"key","name":"5","down":1})",
      R"({"do":"hook"})",
      R"({"do":"link","port":"wan","up":false})",
      R"({"do":"frame","port":"lan","hex":"abc"})",
      R"({"do":"frame","port":"lan","hex":"0x"})",
      R"({"do":"console","text":7})",
      R"({"do":"power","hold":"all"})",
      R"({"do":"fault","kind":"fire"})",
      R"({"do":"fault","kind":"power-cut"})",
      R"({"do":"fault","kind":"dsp-hang","after":3})",
      R"({"do":"fault","kind":"flash-worn"})",
      R"({"do":"fault","kind":"flash-stuck","at":3})",
      R"({"do":"fault","kind":"flash-worn","at":-2})",
      R"({"do":"hook","lifted":true,"gently":true})",
      R"({"do":"hook","lifted":true,"lifted":false})",
      R"({"do":"key","name":"5","down":true,"name":"6"})",
      R"({"do":"frame","port":"lan","hex":")" + std::string(2 * 13, '0') + R"("})",
      R"({"do":"frame","port":"lan","hex":")" + std::string(2 * 1519, '0') + R"("})",
      R"({ "do": "frame", "port": "lan", "hex": "" })",
      R"({"do":"key","do":"quit","name":"5","down":true})",
      R"({"do":"quit","":0})",
  };
  EXPECT_FALSE(is_refused(R"({"do":"hook","lifted":false})"));
  events.clear();
  for (const std::string& line : malformed) EXPECT_TRUE(is_refused(line)) << line.substr(0, 60);
  EXPECT_TRUE(events.empty());

  remote->ask_to_run(3ms, false);
  remote->settle();
  EXPECT_EQ(remote->time(), 3ms);
}

TEST_F(ControlSocket, TakesFramesFromAHeaderToATaggedFullPayload) {
  for (const std::size_t size : {14, 1518}) {
    EXPECT_FALSE(
        is_refused(R"({"do":"frame","port":"lan","hex":")" + std::string(2 * size, 'f') + R"("})"))
        << size;
  }
}

TEST_F(ControlSocket, ASecondClientIsToldWithOneLineThatAnotherIsConnected) {
  const int second = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{.sun_family = AF_UNIX};
  socket.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(connect(second, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::string heard;
  for (std::array<char, 256> buffer{};;) {
    pollfd readable{second, POLLIN, 0};
    if (poll(&readable, 1, 10'000) <= 0) break;
    const ssize_t count = read(second, buffer.data(), buffer.size());
    if (count <= 0) break;
    heard.append(buffer.data(), static_cast<std::size_t>(count));
  }
  close(second);
  EXPECT_EQ(heard, "{\"error\":\"another client is connected\"}\n");
  EXPECT_FALSE(is_refused(R"({"do":"hook","lifted":true})")) << "the first is still served";
}

TEST_F(ControlSocket, ARunEndsWithTheMillisecondInWhichAFrameLeaves) {
  remote->ask_to_run(60s, false);
  remote->settle();
  const auto frame = std::ranges::find(events, lab::Event::Kind::frame, &lab::Event::kind);
  ASSERT_NE(frame, events.end());
  EXPECT_EQ(remote->time(), frame->at + 1ms);
}

TEST_F(ControlSocket, RequestsBehindAPowerCycleAreServedAndClosingEndsTheProgram) {
  remote->ask(R"({"do":"power"})");
  remote->ask(R"({"do":"power","hold":"setup"})");
  EXPECT_FALSE(is_refused(R"({"do":"run","ms":10})"));
  EXPECT_EQ(std::ranges::count(events, lab::Event::Kind::reset, &lab::Event::kind), 2);

  remote.reset();
  siginfo_t ending{};
  waitid(P_PID, static_cast<id_t>(process.id()), &ending, WEXITED | WNOWAIT);
  EXPECT_EQ(process.finish(), "");
  EXPECT_FALSE(fs::exists(socket));
}

TEST_F(ControlSocket, ASignalEndsEvenALongRunCleanly) {
  remote->ask_to_run(20s, false);
  while (remote->settle(), remote->time() < 20s) remote->ask_to_run(20s, false);
  remote->ask(R"({"do":"run","ms":4000000000})");
  remote->send();
  EXPECT_EQ(process.finish(), "");
}

/// All that two telephones show and send, through DHCP, a call and a power cycle.
std::string transcript(std::uint64_t seed) {
  lab::Lab lab({.seed = seed});
  const lab::Capture capture(lab.lan());
  lab::IpHost host(lab.lan(), kServerAddress);
  const lab::DhcpServer dhcp(host);
  const lab::CallServer server(host, {});
  lab::Telephone& caller =
      lab.add_telephone(extension(201, {.settings = {{"NETWORK_MODE", "DHCP"}}}));
  lab::Telephone& callee = lab.add_telephone(extension(202));
  lab.run(20s);
  caller.lift();
  caller.dial("202");
  lab.run(500ms);
  callee.lift();
  EXPECT_TRUE(caller.shows("Talking"));
  caller.power_cycle();
  lab.run(6s);

  std::ostringstream text;
  for (const lab::Telephone* phone : {&caller, &callee}) {
    text << phone->console();
    for (const auto& [at, lines] : phone->history().screens)
      text << at.count() << lines[0] << lines[1];
    for (const auto& [name, changes] : phone->history().lamps) {
      for (const auto& [at, colour] : changes) text << at.count() << name << colour;
    }
  }
  for (const auto& [at, frame] : capture.frames()) text << at.count() << base::as_text(frame);
  return text.str();
}

TEST(Determinism, OneSeedGivesIdenticalEventsAndAnotherDoesNot) {
  const std::string first = transcript(5);
  EXPECT_TRUE(first == transcript(5));
  EXPECT_FALSE(first == transcript(6));
}

class RealClock : public SystemTest {
 protected:
  RealClock() : SystemTest({.clock = lab::Clock::real}) {}
};

TEST_F(RealClock, TheLabFollowsATelephoneThroughAPowerCycle) {
  lab::Telephone& phone = start();
  EXPECT_TRUE(comes_to_show(phone, "QUINTARELL"));
  phone.power_cycle("setup");
  EXPECT_TRUE(comes_to_show(phone, "BOOT SETUP MENU"));
  EXPECT_EQ(phone.setting("LCD_TYPE"), "ENG");
}

}  // namespace
}  // namespace tests
