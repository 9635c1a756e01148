// The voice-quality report that goes to the monitoring server, byte for byte, and its opinion
// score.
#include <gmock/gmock.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/program/events.h"
#include "pform/application/dsp/rtp/qos_monitor.h"
#include "pform/application/signalling/kp_mcb.h"
#include "port/clock.h"
#include "port/random.h"
#include "tests/support/on_network.h"
#include "tests/support/shell_routine.h"

namespace orv {
namespace {

using Octets = std::vector<std::uint8_t>;

// The address is the telephone's own, so that a socket opened by the test receives the reports.
constexpr base::Endpoint kServer{tests::kOwnAddress, 5005};
constexpr base::Ipv4Address kPeer{10, 9, 8, 7};
/// 2026-03-07 08:05:09.
constexpr std::int64_t kBegin = 1772870709;

// Collects the console text through host::Events, and saves kp_mcb and current_server_index, the
// globals from which the header of a report is filled.
class VoiceQuality : public testing::Test, host::Events {
 protected:
  VoiceQuality() { host::report_events_to(this); }
  ~VoiceQuality() override {
    // Comes off the console first, since text printed after this object is gone would be handed to
    // a dead listener.
    host::report_events_to(nullptr);
    kp_mcb = saved_;
    current_server_index = server_index_;
  }

  /// Runs `body` on the network, with a monitoring server listening, as a telephone registered
  /// on server slot 2.
  void with_server(const std::function<void(const port::ScopedSocket&)>& body) {
    tests::on_network([&] {
      const port::ScopedSocket server(port::SocketType::udp);
      ASSERT_EQ(port::bind(server, kServer), port::OK);
      kp_mcb.wqn_port = 0x1234;
      kp_mcb.phone_ip = {10, 1, 2, 3};
      kp_mcb.kp_phone_id = "20512345678";
      kp_mcb.peer_number = "201";
      current_server_index = 2;
      // Fixes the clock, because the begin time stands in the header and also starts the call id.
      port::clock_settime({kBegin});
      body(server);
      // Ends any monitoring that the body left open while the network and the server's socket
      // still exist.
      qos_monitor_close();
    });
  }

  /// The datagram that has come to the server, or nothing.
  static Octets received(const port::ScopedSocket& server) {
    port::taskDelay(2);
    // Asks without waiting, so that a report which never came gives an empty result and does not
    // hang the test.
    if (port::select(server, port::NO_WAIT) != 1) return {};
    // Longer than the largest report, 108 + 50 x 18 = 1008 bytes, so none is cut short.
    Octets datagram(2000);
    const int length = port::recvfrom(server, datagram);
    datagram.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return datagram;
  }

  // Hands over the text and leaves an empty string, so each check sees only what was printed since
  // the last.
  std::string printed() { return std::exchange(printed_, {}); }

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
  decltype(kp_mcb) saved_ = kp_mcb;
  int server_index_ = current_server_index;
};

/// The header of a report of `count` results, the begin time and call id left out.
Octets header(std::uint16_t count, bool closing) {
  Octets bytes(108);
  base::ByteWriter out(bytes);
  // The length at offset 4 covers the whole datagram: 144 for two results. The tests also rely on
  // the server slot at 12, the 32-bit port at 18, the closing mark at 75 and the call id in the 32
  // bytes from 76, which stay 0 here.
  out.u8(0x7E).u8(0x80).be16(0x1234).be16(18 * count + 108);
  out.u8(0x8B).u8(0xA0).u8(0x60).u8(0x00).u8(0x01).u8(0x00).be16(2);
  out.u8(10).u8(1).u8(2).u8(3).be32(0x1234).text("20512345678", 16).fill(8);
  out.u8(10).u8(9).u8(8).u8(7).text("201", 16).be16(count);
  out.be16(2026).u8(3).u8(7).u8(8).u8(5).u8(9).u8(closing ? 1 : 0);
  return bytes;
}

// The round trip comes first in the datagram, whereas qos_set_resultlist takes the jitter, the
// loss and then the round trip. The sizes add up to 2 + 3 x 4 + 4 = 18.
Octets result(std::uint32_t round_trip, std::uint32_t loss, std::uint32_t jitter, const char* mos) {
  Octets bytes(18);
  base::ByteWriter(bytes).be16(5).be32(round_trip).be32(loss).be32(jitter).text(mos, 4);
  return bytes;
}

TEST_F(VoiceQuality, EachReportCarriesTheCallAndItsResults) {
  with_server([&](const port::ScopedSocket& server) {
    printed();
    const std::uint32_t opened_at = port::tickGet();
    ASSERT_EQ(qos_monitor_open(kServer, 2, kPeer), 1);
    // The call id ends in a random number seeded with the tick of the opening. The tick is read
    // just before the call, and the same seed then gives the same number here.
    port::srand(opened_at);
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%04d", port::rand() % 9999);
    // The begin time, the first eight digits of the telephone's id, the peer's number filled up
    // with zeros to eight, and the four random digits: 32 characters in all.
    const std::string call_id = std::string("260307080509") + "20512345" + "20100000" + suffix;
    EXPECT_EQ(printed(),
              "###################################\n"
              "############ QOS MONITOR OPEN #########\n"
              "###################################\n"
              "server_ip   = 192.168.100.10 \n"
              "server_port = 5005 \n"
              "rtcp_count  = 2 \n"
              "Qos begin time: " +
                  call_id + "\n");

    qos_set_resultlist(0, 5, 30, 2, 150, "4.20");
    qos_set_resultlist(1, 5, 0, 0, 0, "4.41");
    // With two results asked for, index 2 is one too far and must leave no mark on the report.
    qos_set_resultlist(2, 5, 7, 7, 7, "1.00");
    EXPECT_EQ(qos_send_result_to_monitoring_server(), 1);
    Octets expected = header(2, false);
    std::ranges::copy(call_id, expected.begin() + 76);
    for (const Octets& each : {result(150, 2, 30, "4.20"), result(0, 0, 0, "4.41")}) {
      expected.insert(expected.end(), each.begin(), each.end());
    }
    EXPECT_EQ(received(server), expected);

    // What was sent is cleared; the report of the call's end says so.
    qos_set_phoneinfo_port(0x00ABCDEF);
    EXPECT_EQ(qos_monitor_close(), 1);
    expected = header(2, true);
    base::ByteWriter(std::span(expected).subspan(18)).be32(0x00ABCDEF);
    std::ranges::copy(call_id, expected.begin() + 76);
    // The bytes added are 0, as two cleared results are, and the count in the header stays 2.
    expected.resize(108 + 2 * 18);
    EXPECT_EQ(received(server), expected);
    EXPECT_EQ(qos_send_result_to_monitoring_server(), 0) << "monitoring is off";
    EXPECT_THAT(received(server), testing::IsEmpty());
  });
}

TEST_F(VoiceQuality, AReportHoldsAtMostFiftyResultsAndMayHoldNone) {
  with_server([&](const port::ScopedSocket& server) {
    for (const auto& [asked, kept] : {std::pair{80, 50}, {50, 50}, {49, 49}, {0, 0}}) {
      ASSERT_EQ(qos_monitor_open(kServer, asked, kPeer), 1);
      EXPECT_EQ(qos_get_monitorcount(), kept);
      // A result beyond the count has no place.
      qos_set_resultlist(kept, 5, 1, 1, 1, "4.00");
      EXPECT_EQ(qos_send_result_to_monitoring_server(), 1);
      const Octets datagram = received(server);
      EXPECT_EQ(datagram.size(), 108U + 18 * kept) << asked;
      EXPECT_EQ(base::ByteReader(datagram).seek(4).be16(), 108 + 18 * kept) << asked;
      qos_monitor_close();
      // Closing sends a report of its own, which must be taken away before the next case reads.
      received(server);
    }
  });
}

// With every socket in use the report cannot go: it says so, and its results wait for the next.
TEST_F(VoiceQuality, AReportWithNoSocketToSpareFailsAndKeepsItsResults) {
  with_server([&](const port::ScopedSocket& server) {
    ASSERT_EQ(qos_monitor_open(kServer, 1, kPeer), 1);
    qos_set_resultlist(0, 5, 30, 2, 150, "4.20");
    printed();
    {
      std::vector<std::unique_ptr<port::ScopedSocket>> taken;
      // Opens sockets until one fails to open, so at the end none is left for the report. Leaving
      // the block closes them all again.
      do {
        taken.push_back(std::make_unique<port::ScopedSocket>(port::SocketType::udp));
      } while (taken.back()->is_open());
      EXPECT_EQ(qos_send_result_to_monitoring_server(), 0);
      EXPECT_EQ(printed(), "ERROR: qos_send_result_to_monitoring_server(), socket error\n");
    }
    EXPECT_THAT(received(server), testing::IsEmpty());
    EXPECT_EQ(qos_send_result_to_monitoring_server(), 1);
    const Octets datagram = received(server);
    ASSERT_EQ(datagram.size(), 108U + 18);
    // The results were set before the failed attempt and not again, so they must have outlived it.
    EXPECT_EQ(Octets(datagram.begin() + 108, datagram.end()), result(150, 2, 30, "4.20"));
  });
}

// The report names the server slot: 1 on the first server, 2 on any other.
TEST_F(VoiceQuality, TheServerSlotIsOneOnlyOnTheFirstServer) {
  with_server([&](const port::ScopedSocket& server) {
    for (const auto& [index, slot] : {std::pair{1, 1}, {2, 2}, {0, 2}, {3, 2}}) {
      current_server_index = index;
      ASSERT_EQ(qos_monitor_open(kServer, 1, kPeer), 1);
      EXPECT_EQ(qos_send_result_to_monitoring_server(), 1);
      EXPECT_EQ(base::ByteReader(received(server)).seek(12).be16(), slot) << index;
      qos_monitor_close();
      received(server);
    }
  });
}

// The shell's test sends its text in one datagram to an address given as text.
TEST_F(VoiceQuality, TheShellSendsATextInOneDatagram) {
  with_server([&](const port::ScopedSocket& server) {
    // Returns the number of characters sent, 13 for this text.
    EXPECT_EQ(tests::call_number("sendtest", {tests::shell_text("voice quality"),
                                              tests::shell_text("192.168.100.10"),
                                              {.number = 5005}}),
              13);
    const Octets datagram = received(server);
    EXPECT_EQ(std::string(datagram.begin(), datagram.end()), "voice quality");
    // An address of three parts is refused with -1, and nothing goes out.
    EXPECT_EQ(tests::call_number(
                  "sendtest",
                  {tests::shell_text("lost"), tests::shell_text("192.168.100"), {.number = 5005}}),
              -1);
    EXPECT_THAT(received(server), testing::IsEmpty());
  });
}

// A simplified E-model: the delay and the loss take from R, which gives the score.
TEST(OpinionScore, FollowsTheDelayAndTheLoss) {
  // Each unit of loss takes 2.5 from R: 37 leave 93.2 - 92.5 = 0.7, and 38 would go below 0 and
  // are held there. The delay takes whole steps, 3 at 149 and 4 at 150. Jitter counts twice, as 10
  // with a round trip of 130 equals a round trip of 150.
  const struct {
    std::uint32_t jitter;
    std::uint32_t round_trip;
    std::uint32_t loss;
    float r;
  } cases[] = {
      {0, 0, 0, 93.2F},    {0, 190, 0, 85.2F}, {0, 149, 0, 90.2F}, {0, 150, 0, 89.2F},
      {10, 130, 0, 89.2F}, {0, 0, 40, 0.0F},   {0, 0, 2, 88.2F},   {0, 1000, 0, 4.2F},
      {0, 0, 37, 0.7F},    {0, 30, 0, 92.2F},  {0, 110, 0, 90.2F}, {0, 0, 38, 0.0F},
  };
  for (const auto& [jitter, round_trip, loss, r] : cases) {
    // For R = 93.2 this is 1 + 3.262 + 0.147 = 4.409, which the report's two decimals show as
    // 4.41; for R = 0 it is 1.
    const float expected = 1 + 0.035F * r + 0.000007F * r * (r - 60) * (100 - r);
    EXPECT_NEAR(getMos(jitter, round_trip, loss), expected, 1e-4)
        << jitter << " " << round_trip << " " << loss;
  }
  char text[8];
  std::snprintf(text, sizeof text, "%1.2f", getMos(0, 0, 0));
  EXPECT_STREQ(text, "4.41");
}

}  // namespace
}  // namespace orv
