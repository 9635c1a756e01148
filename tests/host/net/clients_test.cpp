// The TFTP and FTP clients, against servers that misbehave.
#include <gmock/gmock.h>

#include "port/ftp.h"
#include "port/tftp.h"
#include "tests/support/on_network.h"

namespace tests {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using base::as_bytes;
using port::ScopedSocket;
using port::SocketType;

/// The server's side of a TFTP exchange, played by hand.
struct TftpServer {
  explicit TftpServer(std::uint16_t own_port) { port::bind(socket, {kOwnAddress, own_port}); }

  /// Empty when nothing has come.
  std::string hear() {
    std::array<std::uint8_t, 600> packet{};
    // Polls without waiting, so a test can also check that the client sent nothing.
    if (port::select(socket, port::NO_WAIT) != 1) return {};
    // recvfrom also notes the sender in client, which is where say() sends its packets.
    return std::string(base::as_text(packet).substr(0, port::recvfrom(socket, packet, &client)));
  }
  void say(const std::string& packet) const { port::sendto(socket, as_bytes(packet), client); }

  ScopedSocket socket{SocketType::udp};
  // Shared by all servers: the request reaches the listener on port 69, and the senders on other
  // ports can then answer the same client.
  static inline base::Endpoint client;
};

// Stops at the end of the file and at a failure alike, so callers look at transfer.error() to tell
// them apart.
std::string read_all(port::TftpTransfer& transfer) {
  std::string file;
  std::array<std::uint8_t, 200> piece{};
  for (int size = 0; (size = transfer.read(piece)) > 0;)
    file += base::as_text(piece).substr(0, size);
  return file;
}

TEST(TftpClient, SurvivesLostRepeatedAndStrayPackets) {
  on_network([] {
    TftpServer listener(69);
    TftpServer sender(1001);
    TftpServer second_sender(1002);
    port::TftpTransfer transfer;
    ASSERT_EQ(port::tftpXfer(kOwnAddress, "a/b", transfer), port::OK);
    std::string file;
    const std::function<void()> reader = [&] { file = read_all(transfer); };
    // Reads in a task of its own, since the test has to play the server in the meantime.
    beside(reader);

    // A read request: opcode 1, the file name and the mode, each text closed by a zero byte. The s
    // suffix keeps the zeros in the string.
    EXPECT_EQ(listener.hear(), "\0\1a/b\0octet\0"s);
    // With no answer for this long, the client must have sent its request again.
    port::taskDelay(port::ms_to_ticks(5100));
    EXPECT_EQ(listener.hear(), "\0\1a/b\0octet\0"s);

    const std::string block(512, 'a');
    // None of these three gets an acknowledgement: a block of 520 bytes where 512 is the limit,
    // block 2 before block 1, and a packet too short to hold an opcode.
    sender.say("\0\3\0\1"s + block + "too long");
    sender.say("\0\3\0\2early"s);
    sender.say("\0"s);
    EXPECT_EQ(sender.hear(), "");
    // The repeated block is acknowledged again, as the first acknowledgement may have been lost,
    // but its data must enter the file once.
    for (int twice = 0; twice < 2; ++twice) {
      sender.say("\0\3\0\1"s + block);
      EXPECT_EQ(sender.hear(), "\0\4\0\1"s);
    }
    // The transfer already belongs to port 1001, so a packet from 1002 is answered with error 5,
    // unknown transfer, and its data is dropped.
    second_sender.say("\0\3\0\2forged"s);
    EXPECT_THAT(second_sender.hear(), testing::StartsWith("\0\5\0\5"s));
    // A block shorter than 512 bytes ends the file.
    sender.say("\0\3\0\2end"s);
    EXPECT_EQ(sender.hear(), "\0\4\0\2"s);

    EXPECT_EQ(file, block + "end");
    EXPECT_EQ(transfer.error(), "");
  });
}

TEST(TftpClient, ReportsARefusalAndASilenceInMidFile) {
  on_network([] {
    TftpServer server(69);
    port::TftpTransfer refused;
    port::tftpXfer(kOwnAddress, "secret", refused);
    server.hear();
    server.say("\0\5\0\2Access violation"s);
    EXPECT_EQ(read_all(refused), "");
    EXPECT_THAT(std::string(refused.error()), testing::EndsWith("Access violation"));

    port::TftpTransfer abandoned;
    port::tftpXfer(kOwnAddress, "long", abandoned);
    server.hear();
    // A full block, so the client expects another one. None comes, and it gives up after 25
    // seconds of simulated time.
    server.say("\0\3\0\1"s + std::string(512, 'a'));
    const host::Time began = host::now();
    read_all(abandoned);
    EXPECT_NE(abandoned.error(), "");
    EXPECT_NEAR((host::now() - began) / 1ms, 25'000, 20);
  });
}

TEST(FtpClient, ReadsRepliesOfSeveralLinesAndLetsNoNameCarryACommand) {
  on_network([] {
    std::string commands;
    const std::function<void()> server = [&] {
      const ScopedSocket listener(SocketType::tcp);
      port::bind(listener, {kOwnAddress, 21});
      port::listen(listener, 1);
      const ScopedSocket control(port::accept(listener));
      // All replies are sent ahead. The 530 stands inside the greeting, which lasts until "220 "
      // with a space, so it must not count as a refusal. The final 250 would accept one more
      // command, so the failure below is the client's own decision.
      port::send(control, as_bytes("220-Welcome\r\n530 is no reply here\r\n220 Ready\r\n"
                                   "331 Password\r\n230 In\r\n200 Binary\r\n250 There\r\n"));
      std::array<std::uint8_t, 100> piece{};
      for (int size = 0; (size = port::recv(control, piece)) > 0;) {
        commands += base::as_text(piece).substr(0, size);
      }
    };
    beside(server);

    port::FtpTransfer transfer;
    // Sent as it stands, the field with the line break would reach the server as two commands, the
    // second being DELE y.
    EXPECT_EQ(port::ftpXfer({kOwnAddress, "me", "pw", "x\r\nDELE y", "RETR", "z"}, transfer),
              port::ERROR);
    // Lets the server's task collect whatever was sent before the commands are compared.
    port::taskDelay(500);
    EXPECT_EQ(commands, "USER me\r\nPASS pw\r\nTYPE I\r\n");
  });
}

}  // namespace
}  // namespace tests
