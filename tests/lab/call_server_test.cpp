// The call server with a whole site on it. The telephones here are only their messages.
#include "lab/call_server/call_server.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace lab {
namespace {

using namespace std::chrono_literals;

// Drives the call server with telephones that consist only of the messages they send. A test logs
// them in, lets them lift, dial or hang up, and calls settle so that messages and answers cross
// the simulated network before it looks. It then checks the result code from the last answer, the
// exchange's line states or the server's news. Time passes only when a test advances the agenda.
constexpr base::Ipv4Address kServer{10, 0, 0, 1};

class PaperTelephone {
 public:
  PaperTelephone(Lan& lan, std::uint8_t host) : host_(lan, {10, 0, 1, host}) {}

  void log_in(std::string_view id, std::string_view password) {
    // The fields fill 42 of the 60 bytes: 10 skipped, 6 of hardware address, 2 skipped, 16 of
    // number and 8 of password.
    Octets payload(60);
    base::ByteWriter out(payload);
    out.fill(10).bytes(host_.mac().bytes).fill(2).text(id, 16).text(password, 8);
    send(kRegistrationRequest, payload);
  }
  void lift() { send(kEventReport, {1, 0}); }
  void hang_up() { send(kEventReport, {2, 0}); }
  void dial(std::string_view digits) {
    // Takes only the digits 0 to 9, since the code sent is the distance from '0'.
    for (const char digit : digits) send(kEventReport, {4, static_cast<std::uint8_t>(digit - '0')});
  }

  int result = -1;

 private:
  void send(std::uint8_t id, const Octets& payload) {
    Octets datagram = to_datagram({kWide, id, payload});
    // Overwrites the first four bytes of the finished datagram, the last two of them with the
    // handle from the server's latest registration answer, or 0xFFFF before there is one.
    base::ByteWriter(datagram).be16(0x7E80).be16(handle_);
    socket_.send({kServer, kSignallingPort}, datagram);
  }

  void receive(const Datagram& datagram) {
    base::ByteReader in(datagram.payload);
    // Other messages are passed over. In an answer to a registration the result is byte 12 and the
    // handle is at byte 20.
    if (in.seek(10).be16() != 0x1101) return;
    result = in.u8();
    handle_ = in.seek(20).be16();
  }

  IpHost host_;
  UdpSocket socket_{host_, kSignallingPort, [this](const Datagram& each) { receive(each); }};
  std::uint16_t handle_ = 0xFFFF;
};

class Site : public testing::Test {
 protected:
  // 100 ms is the time allowed for a message and its answer; the test at the end counts back from
  // it.
  void settle() { agenda.advance_to(agenda.now() + 100ms); }

  // The order matters: each member is built on the one before it, and they are destroyed in
  // reverse.
  Agenda agenda;
  Lan lan{agenda, 1};
  IpHost host{lan, kServer};
  CallServer server{host};
};

TEST_F(Site, TwoHundredTelephonesHoldAHundredCalls) {
  // A deque leaves its elements in place as it grows. The socket's callback holds the telephone's
  // address, so a move would leave it dangling.
  std::deque<PaperTelephone> phones;
  const auto number = [](int index) { return std::to_string(200 + index); };
  // Numbers 200 to 399 at the hosts 1 to 200. Below, each of the first hundred calls the one a
  // hundred higher, such as 200 calling 300.
  for (int i = 0; i < 200; ++i) phones.emplace_back(lan, i + 1).log_in(number(i), "5873");
  settle();
  for (int i = 0; i < 100; ++i) {
    phones[i].lift();
    phones[i].dial(number(i + 100));
  }
  settle();
  for (int i = 100; i < 200; ++i) phones[i].lift();
  settle();
  for (int i = 0; i < 200; ++i) EXPECT_EQ(server.exchange().state(number(i)), LineState::talking);
}

TEST_F(Site, AnExtensionNeedsItsPasswordAndIsFreeOnceItsTelephoneHasGone) {
  server.setup().admits_anyone = false;
  server.add_account({.number = "201", .password = "4711"});
  PaperTelephone first(lan, 1);
  PaperTelephone second(lan, 2);
  const auto result = [&](PaperTelephone& phone, const char* id, const char* password) {
    phone.log_in(id, password);
    settle();
    return phone.result;
  };
  // The codes tell the reasons apart: 9 for a number without an account, 7 for a wrong password, 5
  // for a number that another telephone holds, and 0 for success.
  EXPECT_EQ(result(first, "202", "4711"), 9);
  EXPECT_EQ(result(first, "201", "0000"), 7);
  EXPECT_EQ(result(first, "201", "4711"), 0);
  EXPECT_EQ(result(second, "201", "4711"), 5);
  // The first telephone stays silent until the clock reads 60 s, and its number is then free for
  // the second.
  agenda.advance_to(60s);
  EXPECT_EQ(result(second, "201", "4711"), 0);
}

TEST_F(Site, TellsOfEachRegistrationRefusalAndStepOfACall) {
  std::vector<std::string> news;
  server.setup().news = [&](const std::string& line) { news.push_back(line); };
  server.setup().admits_anyone = false;
  server.add_account({.number = "201"});
  server.add_account({.number = "202"});
  PaperTelephone first(lan, 1);
  PaperTelephone second(lan, 2);
  first.log_in("201", "0000");
  settle();
  first.log_in("201", "5873");
  second.log_in("202", "5873");
  settle();
  first.lift();
  first.dial("202");
  settle();
  second.lift();
  settle();
  first.hang_up();
  second.hang_up();
  settle();
  first.lift();
  first.dial("29");
  settle();
  // The whole list is compared, so the second telephone's hanging up, after the call is already
  // over, must add no line.
  EXPECT_EQ(news, (std::vector<std::string>{
                      "Refused 201 at 10.0.1.1 with the code 7",
                      "201 registers from 10.0.1.1",
                      "202 registers from 10.0.1.2",
                      "201 calls 202",
                      "202 answers 201",
                      "201 hangs up on 202",
                      "201 dials 29: No such number",
                  }));
}

TEST_F(Site, ARegistrationCountsFromWhenItWasAccepted) {
  PaperTelephone phone(lan, 1);
  phone.log_in("201", "5873");
  settle();
  EXPECT_FALSE(server.has_registered("201")) << "before it has used its handle";
  phone.lift();
  settle();
  // The lift went out 100 ms ago, at the start of settle, so a point 200 ms back lies before its
  // acceptance.
  const Time accepted = agenda.now() - 200ms;
  EXPECT_TRUE(server.has_registered("201", accepted));
  // As after a power cycle: the telephone is not registered again until it asks again.
  agenda.advance_to(agenda.now() + 10s);
  EXPECT_FALSE(server.has_registered("201", agenda.now()));
  phone.log_in("201", "5873");
  settle();
  phone.hang_up();
  settle();
  EXPECT_TRUE(server.has_registered("201", agenda.now() - 200ms));
}

}  // namespace
}  // namespace lab
