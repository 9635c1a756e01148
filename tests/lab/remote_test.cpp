// Waiting for a telephone's control socket while another client holds it.
#include "lab/remote.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace lab {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// Plays the telephone's end of a Unix control socket to see how connect_in_turn waits for its
// turn. A second thread serves clients while the test's own thread blocks in connect_in_turn. The
// thread is joined before the messages are checked and the clients hung up, so the list of clients
// is never used by both threads at once.
constexpr std::string_view kDisplay = R"({"event":"lcd","ms":5,"lines":["Extension 201",""]})"
                                      "\n";

/// The listening end of a control socket, which serves clients only when the test says so.
class Listener {
 public:
  Listener() {
    // mkdtemp writes the finished name over the six X's, so it needs a string that may be changed.
    // A folder of its own keeps each listener's socket path distinct.
    std::string pattern = std::filesystem::temp_directory_path() / "orv-remote-XXXXXX";
    folder_ = mkdtemp(pattern.data());
    sockaddr_un address{.sun_family = AF_UNIX};
    // The last byte of sun_path stays zero, so even a path cut to fit is terminated.
    path().string().copy(address.sun_path, sizeof address.sun_path - 1);
    descriptor_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // From here a client's connect succeeds at once and waits in the queue, although nobody has
    // accepted it. That is how a busy telephone looks: connected, but silent.
    listen(descriptor_, 4);
  }
  ~Listener() {
    close(descriptor_);
    std::filesystem::remove_all(folder_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  [[nodiscard]] std::filesystem::path path() const { return folder_ / "phone.sock"; }

  /// Takes the next client, says this to it, and hangs up unless `stays`.
  void serve(std::string_view words, bool stays) {
    const int client = accept(descriptor_, nullptr, nullptr);
    // Without MSG_NOSIGNAL, a client that has already gone would end the whole test program by
    // SIGPIPE.
    [[maybe_unused]] const auto sent = send(client, words.data(), words.size(), MSG_NOSIGNAL);
    if (stays) {
      clients_.push_back(client);
    } else {
      close(client);
    }
  }

  void hang_up_all() {
    for (const int client : clients_) close(client);
    clients_.clear();
  }

 private:
  std::filesystem::path folder_;
  int descriptor_ = -1;
  std::vector<int> clients_;
};

/// The first line that the connection has to read.
std::string first_line(int connection) {
  std::array<char, 512> buffer{};
  const ssize_t count = recv(connection, buffer.data(), buffer.size(), 0);
  std::string line(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  // Without a newline, find gives npos and adding 1 wraps to 0, so an unfinished line comes back
  // empty, as does a failed read.
  return line.substr(0, line.find('\n') + 1);
}

TEST(ConnectInTurn, WaitsWhileAnotherClientIsServedAndSaysWhy) {
  Listener phone;
  std::vector<std::string> told;
  std::thread telephone([&] {
    std::this_thread::sleep_for(1500ms);  // Long enough for the client to be told once.
    phone.serve(kDisplay, true);
  });
  const int connection =
      connect_in_turn(phone.path(), [&](const std::string& why) { told.push_back(why); });
  telephone.join();
  ASSERT_EQ(told.size(), 1U);
  EXPECT_THAT(told[0], HasSubstr("serves another client"));
  EXPECT_EQ(first_line(connection), kDisplay) << "the client's first words are left to it";
  close(connection);
  phone.hang_up_all();
}

TEST(ConnectInTurn, RepeatsWhatATelephoneThatTurnsItAwaySaysAndTriesAgain) {
  Listener phone;
  std::vector<std::string> told;
  std::thread telephone([&] {
    // The first client is told the error and hung up on, so the second serve gets a client only if
    // connect_in_turn connects again.
    phone.serve("{\"error\":\"another client has the control socket\"}\n", false);
    phone.serve(kDisplay, true);
  });
  const int connection =
      connect_in_turn(phone.path(), [&](const std::string& why) { told.push_back(why); });
  telephone.join();
  ASSERT_EQ(told.size(), 1U);
  EXPECT_THAT(told[0], HasSubstr("\"another client has the control socket\""));
  EXPECT_EQ(first_line(connection), kDisplay);
  close(connection);
  phone.hang_up_all();
}

TEST(ConnectInTurn, RefusesASocketThatNobodyListensAt) {
  EXPECT_THROW(connect_in_turn("/nonexistent/phone.sock", [](const std::string&) {}), Remote::Lost);
}

}  // namespace
}  // namespace lab
