// Loading a file from an FTP server, as a developer asks for one at the shell: the size comes from
// the listing of the file's directory, and the file is fetched in a second session.
#include <string>
#include <vector>

#include "lab/ip_host.h"
#include "lab/tcp_client.h"
#include "tests/support/ftp_steps.h"
#include "tests/support/system_test.h"

namespace tests {
namespace {

using testing::HasSubstr;

constexpr base::Ipv4Address kServer{192, 168, 100, 3};
constexpr std::uint16_t kDataPort = 2048;

class FtpImages : public SystemTest {
 protected:
  void SetUp() override { ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT")); }

  /// What a session of the server is asked and sends.
  struct Session {
    std::string directory;  ///< Changed into before the transfer, unless empty.
    std::string command;
    std::string data;
  };

  /// Types the shell line, serves each session in turn, and returns what the shell answered.
  std::string fetch(const std::string& name, const std::vector<Session>& sessions) {
    const std::size_t from = phone.console().size();
    phone.type("hwu_retrieve_ftp_image \"" + name + "\"\n");
    for (const Session& session : sessions) {
      if (!serve(session)) return "(the session went wrong)";
    }
    const auto answered = [&] {
      return phone.console().find("value = ", from) != std::string::npos;
    };
    if (!lab.run_until(answered, 60s)) return "(no answer)";
    lab.run(10ms);
    return phone.console().substr(from);
  }

  bool serve(const Session& session) {
    lab::TcpClient control(host, 21);
    if (!lab.run_until([&] { return control.is_connected(); }, 5s)) return false;
    control.send("220 ready\r\n");
    bool right =
        asked(control, "USER desk", "331 password, please\r\n") &&
        asked(control, "PASS secret", "230 logged in\r\n") &&
        asked(control, "TYPE I", "200 binary\r\n") &&
        (session.directory.empty() || asked(control, "CWD " + session.directory, "250 there\r\n"));
    lab::TcpClient data(host, kDataPort);
    right = right && asked(control, "PASV", "227 Entering Passive Mode (192,168,100,3,8,0)\r\n") &&
            lab.run_until([&] { return data.is_connected(); }, 5s) &&
            asked(control, session.command, "150 here it comes\r\n");
    if (!right) return false;
    data.send(session.data);
    data.close();
    control.send("226 sent\r\n");
    return asked(control, "QUIT", "221 bye\r\n");
  }

  /// Waits for the next command, which must be `expected`, and answers it.
  bool asked(lab::TcpClient& control, const std::string& expected, const std::string& answer) {
    return ftp_asked(lab, control, expected, answer);
  }

  lab::IpHost host{lab.lan(), kServer};
  lab::Telephone& phone = start({.settings = [] {
    lab::Settings settings = static_address({192, 168, 100, 10});
    settings.insert({{"IPA_SVR", kServer.text().c_str()},
                     {"FTP_SERVER_USER", "desk"},
                     {"FTP_SERVER_PASS", "secret"}});
    return settings;
  }()});
};

const std::string kListing =
    "-rw-r--r-- 1 owner group 1300 Jan  1 00:00 other.bin\r\n"
    "-rw-r--r--   1 owner   group     700 Jan  1 00:00 image.bin\r\n"
    "-rw-r--r-- 1 owner group ? Jan  1 00:00 unsized.bin\r\n";

// The directory is the name's up to its last separator, the root's is "/" itself, and a name
// without one is in the directory of FTP_SERVER_DIR.
TEST_F(FtpImages, TheListingGivesTheSizeAndTheFileComesFromItsDirectory) {
  const std::string image(700, 'i');
  const struct {
    std::string name;
    std::string directory;
  } cases[] = {
      {"pub/site/image.bin", "pub/site"}, {"pub\\\\image.bin", "pub"}, {"/image.bin", "/"}};
  for (const auto& [name, directory] : cases) {
    EXPECT_THAT(
        fetch(name, {{"", "LIST " + directory, kListing}, {directory, "RETR image.bin", image}}),
        HasSubstr("value = 700 "))
        << name;
  }
  EXPECT_THAT(fetch("image.bin", {}), HasSubstr("value = 0 ")) << "no directory set";
  phone.shell(R"(sys_setenv "FTP_SERVER_DIR", "home")");
  EXPECT_THAT(fetch("image.bin", {{"", "LIST home", kListing}, {"home", "RETR image.bin", image}}),
              HasSubstr("value = 700 "));
}

// A file that the listing does not name, or that is longer or shorter than it says, is not loaded.
TEST_F(FtpImages, AFileIsLoadedOnlyAsTheListingSaysIt) {
  phone.shell(R"(sys_setenv "FTP_SERVER_DIR", "home")");
  EXPECT_THAT(fetch("missing.bin", {{"", "LIST home", kListing}}), HasSubstr("value = 0 "));
  EXPECT_THAT(fetch("unsized.bin", {{"", "LIST home", kListing}}), HasSubstr("value = 0 "));
  for (const std::size_t size : {699, 701}) {
    EXPECT_THAT(fetch("image.bin", {{"", "LIST home", kListing},
                                    {"home", "RETR image.bin", std::string(size, 'i')}}),
                HasSubstr("value = 0 "))
        << size;
  }
}

// Without them the server is not even asked.
TEST_F(FtpImages, NeedsAServerAUserAndAPassword) {
  const lab::TcpClient control(host, 21);
  for (const char* setting : {"FTP_SERVER_PASS", "FTP_SERVER_USER"}) {
    phone.shell(std::string("sys_unsetenv \"") + setting + '"');
    EXPECT_THAT(fetch("pub/image.bin", {}), HasSubstr("value = 0 ")) << setting;
  }
  phone.shell(R"(sys_unsetenv "IPA_SVR")");
  EXPECT_THAT(fetch("pub/image.bin", {}), HasSubstr("error: no server IP address\nvalue = 0 "));
  EXPECT_FALSE(control.is_connected());
}

}  // namespace
}  // namespace tests
