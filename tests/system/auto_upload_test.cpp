// The auto-upload server's dialogue, as a remote tool has it.
#include <regex>

#include "lab/tcp_client.h"
#include "lab/tftp_server.h"
#include "tests/support/registered.h"
#include "tests/support/upgrade_files.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class AutoUpload : public WithCallServer {
 protected:
  /// Connects, and returns the greeting.
  std::string connect() {
    client.emplace(host, base::Endpoint{address_of(201), 7400});
    return answer();
  }

  std::string answer(lab::Time wait = 1s) {
    lab.run(wait);
    return std::exchange(client->received(), "");
  }

  std::string say(const std::string& line, lab::Time wait = 1s) {
    client->send(line + "\r\n");
    return answer(wait);
  }

  std::string log_in(const std::string& user = "jq", const std::string& password = "mxlorpade") {
    EXPECT_EQ(say(user), "\n\rPassword:");
    // A wrong one is answered a second later.
    return say(password, 1500ms);
  }

  void come_to_the_transfer() {
    connect();
    log_in();
    say("Model");
    say("PgmVer");
  }

  lab::TftpServer tftp{host};
  std::optional<lab::TcpClient> client;
};

TEST_F(AutoUpload, LoadsAnImageAndRebootsIntoIt) {
  const Image image{random_code(400'000)};
  tftp.put("ORV7750K.gz", image.file());
  lab::Telephone& phone = start_registered(201, {.settings = {{"IMAGE1_VER", "0105"}}});
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy LCD 0")");

  EXPECT_EQ(connect(), "\n\rUser:");
  EXPECT_EQ(log_in(), "230 Logged in.\n\r");
  EXPECT_EQ(say("Model?"), "215 ORV7750K \n\r");
  EXPECT_EQ(say("\x01Pgm\xFFVer"), "211 V01.05 [2008-01-15] \n\r");
  std::string expected = "125 Transfer Starting\n\r";
  for (const int percent : {0, 10, 40, 50, 60, 70, 80, 90, 100}) {
    expected += "110 Progress: " + std::to_string(percent) + "%\n\r";
  }
  EXPECT_EQ(say("PgmTran -a  192.168.100.2 put orv7730m.GZ unused", 25s),
            expected + "250 Transfer Completed\n\r");
  EXPECT_TRUE(phone.shows("[UPGRADE]UPGRADE FINISH")) << "until the reset";
  // The upgrade shows its end, and the server again when it has told the tool.
  lab.run(100ms);
  EXPECT_THAT(phone.console(), HasSubstr("LCD: LCD_UPGRADE. index(1) progress(0)")) << "start";
  // The download's screen: 0 % at the first read, and 10 % more every (400000 / 512) / 10 = 78
  // reads of the 782.
  std::vector<int> downloading;
  const std::regex stage_2(R"(LCD: LCD_UPGRADE. index\(2\) progress\((\d+)\))");
  for (auto found = std::sregex_iterator(phone.console().begin(), phone.console().end(), stage_2);
       found != std::sregex_iterator(); ++found) {
    downloading.push_back(std::stoi((*found)[1]));
  }
  EXPECT_THAT(downloading, ElementsAre(0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100));
  const std::regex finished("LCD: LCD_UPGRADE. index\\(7\\)");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(phone.console().begin(), phone.console().end(), finished),
                    std::sregex_iterator()),
      2);
  EXPECT_TRUE(holds(phone, kBank2, image.code));
  EXPECT_THAT(phone.history().resets, IsEmpty());

  EXPECT_EQ(say("PgmReset"), "200 Command Okay.\n\r");
  EXPECT_TRUE(comes_to_print(phone, "starting IMG2, version 0207"));
}

// The download's progress goes to the tool at its first read and at every 750th after it.
TEST_F(AutoUpload, ReportsTheDownloadAtItsFirstReadAndAtEvery750th) {
  lab::Telephone& phone = start_registered(201);
  for (const auto& [reads, reported] : {std::pair{750, false}, {751, true}}) {
    SCOPED_TRACE(reads);
    tftp.put("ORV7750K.gz", Image{random_code(512 * reads - 61)}.file());
    come_to_the_transfer();
    const std::string answer = say("PgmTran 192.168.100.2 ORV7750K.gz", 25s);
    EXPECT_THAT(answer, testing::StartsWith("125 Transfer Starting\n\r110 Progress: 0%\n\r" +
                                            std::string(reported ? "110 Progress: 10%\n\r" : "") +
                                            "110 Progress: 40%\n\r"));
    EXPECT_THAT(answer, EndsWith("250 Transfer Completed\n\r"));
    client->close();
    lab.run(1s);
  }
  EXPECT_THAT(phone.history().resets, IsEmpty());
}

TEST_F(AutoUpload, OnThe7730mItFetchesThatModelsFileAndReportsAFailure) {
  start_registered(201, {.image = "orv7730m"});
  connect();
  log_in();
  EXPECT_EQ(say("Model"), "215 ORV7730M \n\r");
  say("PgmVer");
  EXPECT_EQ(say("PgmTran 192.168.100.2 ORV7730M.gz"),
            "125 Transfer Starting\n\r500 Transfer Fail\n\r");
  EXPECT_THAT(tftp.requests(), ElementsAre("ORV7730M.gz"));
}

TEST_F(AutoUpload, ThreeWrongLoginsEndTheDialogueAndNoneIsTraced) {
  const std::string longest(127, 'p');
  lab::Telephone& phone =
      start_registered(201, {.settings = {{"UPLD_USER", "fitter"}, {"UPLD_PASS", longest}}});
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy UPLD 0")");

  connect();
  EXPECT_EQ(log_in("jq", "mxlorpade"), "420 Login incorrect.\n\r\n\rUser:");
  EXPECT_EQ(log_in("fitters", longest), "420 Login incorrect.\n\r\n\rUser:");
  EXPECT_EQ(log_in("fitter", "p"), "420 Login incorrect.\n\r530 Login failed.\n\r\n");
  EXPECT_TRUE(client->has_ended());

  connect();
  EXPECT_EQ(log_in("fitter", longest + "dropped"), "230 Logged in.\n\r");
  EXPECT_EQ(say("model"), "\n");
  EXPECT_TRUE(client->has_ended());

  EXPECT_THAT(phone.console(), HasSubstr("Received String[05] = 'model'"));
  for (const char* secret : {"fitter", "mxlorpade", "ppp"}) {
    EXPECT_THAT(phone.console(), Not(HasSubstr(secret)));
  }
}

TEST_F(AutoUpload, AWrongLoginCostsTheGuesserASecondEvenOnANewConnection) {
  start_registered(201);
  connect();
  EXPECT_EQ(say("jq"), "\n\rPassword:");
  client->send("guess\r\n");
  EXPECT_EQ(answer(900ms), "");
  EXPECT_EQ(answer(200ms), "420 Login incorrect.\n\r\n\rUser:");

  // A guesser that does not wait for the answer, and tries again at once.
  client->send("jq\r\nguess\r\n");
  client->close();
  lab::TcpClient next(host, base::Endpoint{address_of(201), 7400});
  lab.run(900ms);
  EXPECT_EQ(next.received(), "");
  lab.run(400ms);
  EXPECT_EQ(next.received(), "\n\rUser:");
}

// The server listens with a backlog of one, for which the stack keeps half as many again and one
// more: two tools may wait while a third is served, and a fourth is turned away.
TEST_F(AutoUpload, OneClientIsServedWhileTwoWaitTheirTurnAndAFourthIsRefused) {
  start_registered(201);
  EXPECT_EQ(connect(), "\n\rUser:");
  std::vector<std::unique_ptr<lab::TcpClient>> waiting;
  for (int tool = 0; tool < 3; ++tool) {
    waiting.push_back(
        std::make_unique<lab::TcpClient>(host, base::Endpoint{address_of(201), 7400}));
    lab.run(200ms);
  }
  lab.run(1s);
  EXPECT_FALSE(waiting[0]->has_ended());
  EXPECT_FALSE(waiting[1]->has_ended());
  EXPECT_TRUE(waiting[2]->has_ended()) << "beyond the backlog";
  EXPECT_EQ(waiting[0]->received(), "");

  client->close();
  lab.run(1s);
  EXPECT_EQ(waiting[0]->received(), "\n\rUser:");
  EXPECT_EQ(waiting[1]->received(), "") << "its turn comes after the next";
}

TEST_F(AutoUpload, ThirtySecondsOfSilenceOrAClientThatLeavesFreeItForTheNext) {
  start_registered(201);
  connect();
  client->send("half a li");
  EXPECT_EQ(answer(28s), "");
  EXPECT_EQ(answer(2s), "\n");
  EXPECT_TRUE(client->has_ended());

  connect();
  client->close();
  EXPECT_EQ(connect(), "\n\rUser:");
  lab.run(25s);
  EXPECT_EQ(log_in(), "230 Logged in.\n\r");
  EXPECT_EQ(say("Model", 25s), "215 ORV7750K \n\r") << "each line has its own 30 s";
}

TEST_F(AutoUpload, TransfersNothingWhileAnotherUpgradeRuns) {
  tftp.put("app.img", Image{}.file());
  lab::Telephone& phone = start_registered(201);
  come_to_the_transfer();
  phone.type("dbgcmd \"dl tftp 1 192.168.100.99 nobody.has.it\"\n");
  lab.run(1s);

  EXPECT_EQ(say("PgmTran 192.168.100.2 app.img", 5s), "125 Transfer Starting\n\r");
  EXPECT_THAT(tftp.requests(), IsEmpty());
  EXPECT_THAT(say("PgmReset"), EndsWith("Okay.\n\r"));
}

// The words of a transfer command are traced, whether or not they carry a mode and a direction;
// only the source file is used.
TEST_F(AutoUpload, TracesTheWordsOfEachTransferCommandAndEachStateItPasses) {
  lab::Telephone& phone = start_registered(201);
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy UPLD 0")");
  struct Case {
    std::string command;
    std::string mode;
    std::string direction;
  };
  const std::vector<Case> cases = {
      {"PgmTran -a 192.168.100.2 put first.gz here", "ascii", "put"},
      {"PgmTran -i 192.168.100.2 get first.gz here", "binary", "get"},
      {"PgmTran 192.168.100.2 first.gz here", "binary", "get"},
      {"PgmTran x-ay 192.168.100.2 xputy first.gz here", "ascii", "put"},
      {"PgmTran x-iy 192.168.100.2 xgety first.gz here", "binary", "get"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.command);
    phone.history().console.clear();
    connect();
    log_in();
    say("Model");
    say("PgmVer");
    EXPECT_EQ(say(each.command), "125 Transfer Starting\n\r500 Transfer Fail\n\r");
    client->close();
    lab.run(1s);
    // Without the time stamps of the trace lines.
    std::string console =
        std::regex_replace(phone.console(), std::regex(R"(\d\d:\d\d:\d\d\[\d\d\d\] : )"), "");
    std::erase(console, '\r');
    const std::string rule = "UPLD: --------------------------------\n";
    EXPECT_THAT(console, HasSubstr("UPLD_upgrading = " + each.command + "\n"));
    EXPECT_THAT(console, HasSubstr(rule + "UPLD: Upgrade Parameters\n" + "UPLD: TRANSFER MODE : " +
                                   each.mode + "\n" + "UPLD: SERVER ADDRESS: 192.168.100.2\n" +
                                   "UPLD: DIRECTION     : " + each.direction + "\n" +
                                   "UPLD: SOURCE FILE   : first.gz\n" +
                                   "UPLD: DEST FILE     : here\n" + rule));
    for (const char* state : {"UPLD_waitConnect", "UPLD_checkLogin", "UPLD_reqModel",
                              "UPLD_reqPgmver", "UPLD_upgrading", "UPLD_pgmReset"}) {
      EXPECT_THAT(console, HasSubstr("UPLD: #################### " + std::string(state) + "()\n"));
    }
    EXPECT_THAT(console, Not(HasSubstr("Going Idle")));
  }
  EXPECT_THAT(tftp.requests(), testing::Each(std::string("first.gz")));
}

// When the stack has no socket for the accepted client, the server goes back to open its socket
// afresh; when that fails too, a helper task of the highest priority starts a new server 5 s later.
TEST_F(AutoUpload, WithoutSocketsItGivesUpAndANewServerStartsFiveSecondsLater) {
  lab::Telephone& phone = start_registered(201);
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy UPLD 0")");
  phone.shell("socketRefuse 2");
  phone.history().console.clear();
  connect();
  EXPECT_TRUE(client->has_ended());
  EXPECT_THAT(phone.shell("i"), testing::ContainsRegex("\nrestart_upld +[0-9a-f]+ +1 "));
  std::string console =
      std::regex_replace(phone.console(), std::regex(R"(\d\d:\d\d:\d\d\[\d\d\d\] : )"), "");
  std::erase(console, '\r');
  EXPECT_THAT(console, HasSubstr("UPLD: accept failed\nUPLD: Going Idle\n"
                                 "UPLD: #################### UPLD_idle()\n"
                                 "UPLD: socket (openTcpRecvSocket) FAILED\n"
                                 "UPLD: SOCKET ERROR - REINIT TASK\n"));
  EXPECT_THAT(console, Not(HasSubstr("Can not create")));

  // The failure came a second ago, when the client connected.
  lab.run(2500ms);
  EXPECT_EQ(connect(), "") << "no one listens";
  EXPECT_TRUE(client->has_ended());
  EXPECT_THAT(phone.console(), Not(HasSubstr("AutoUploaer Enabled")));
  lab.run(1s);
  EXPECT_THAT(phone.console(), HasSubstr("[BOOTMSG] UPLD: AutoUploaer Enabled and Initialized\n"));
  EXPECT_EQ(connect(), "\n\rUser:");
  EXPECT_EQ(log_in(), "230 Logged in.\n\r");
  EXPECT_THAT(phone.shell("i"), Not(HasSubstr("restart_upld")));
}

// A line ends at a line feed, a carriage return or a zero byte, whichever the tool sends, and an
// empty line is no line.
TEST_F(AutoUpload, ALineEndsAtALineFeedACarriageReturnOrAZeroByte) {
  lab::Telephone& phone = start_registered(201);
  connect();
  // While the server waits for a line, a task of the highest priority stands ready to end the wait.
  EXPECT_THAT(phone.shell("i"), testing::ContainsRegex("\nwait_response +[0-9a-f]+ +1 "));
  client->send("\r\n\njq\n");
  EXPECT_EQ(answer(), "\n\rPassword:");
  client->send(std::string("\0mxlorpade\0", 11));
  EXPECT_EQ(answer(1500ms), "230 Logged in.\n\r");
  client->send("Model\r");
  EXPECT_EQ(answer(), "215 ORV7750K \n\r");
  client->send(std::string("\r\0\nPgmVer\n", 10));
  EXPECT_THAT(answer(), testing::StartsWith("211 V"));
}

// A line keeps its first 127 printable characters and skips every other byte; a client that leaves
// is seen on the console.
TEST_F(AutoUpload, ALineKeepsItsFirst127PrintableCharactersAndALeavingClientIsSeen) {
  lab::Telephone& phone = start_registered(201);
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy UPLD 0")");
  connect();
  log_in();
  EXPECT_EQ(
      say(std::string("Model \x01\t~") + std::string(100, 'a') + "\x7F" + std::string(100, 'b')),
      "215 ORV7750K \n\r");
  lab.run(100ms);
  EXPECT_TRUE(phone.has_printed("UPLD: Received String[127] = 'Model ~" + std::string(100, 'a') +
                                std::string(20, 'b') + "'"));
  phone.history().console.clear();
  client->close();
  lab.run(1s);
  EXPECT_TRUE(phone.has_printed("error in read from fd\n"));
}

}  // namespace
}  // namespace tests
