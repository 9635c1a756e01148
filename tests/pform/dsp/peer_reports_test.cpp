// What the telephone makes of the peer's RTCP reports during a call: the bookkeeping of the last
// sender report, and the voice-quality results that go to the monitoring server.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/application/dsp/rtp/qos_monitor.h"
#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/application/signalling/kp_mcb.h"
#include "port/clock.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/support/on_network.h"

namespace orv {
namespace {

using Octets = std::vector<std::uint8_t>;

constexpr base::Endpoint kMonitor{tests::kOwnAddress, 5005};
/// The call's peer sends its RTCP from the port above its RTP port.
constexpr base::Endpoint kPeerRtp{tests::kOwnAddress, 20000};
constexpr base::Endpoint kPeerRtcp{tests::kOwnAddress, 20001};
constexpr base::Endpoint kOwnRtcp{tests::kOwnAddress, 9001};

/// A sender report with one report block.
Octets sender_report(std::uint32_t ntp_seconds, std::uint32_t ntp_fraction, std::uint8_t fraction,
                     std::uint32_t jitter, std::uint32_t lsr, std::uint32_t dlsr) {
  Octets bytes(52);
  base::ByteWriter out(bytes);
  out.u8(0x81).u8(200).be16(12).be32(0xFEEDBEEF).be32(ntp_seconds).be32(ntp_fraction);
  out.be32(160).be32(50).be32(8000).be32(0x12345678).u8(fraction).fill(3).be32(1000);
  out.be32(jitter).be32(lsr).be32(dlsr);
  return bytes;
}

/// The middle of an NTP time `milliseconds` after its era began.
std::uint32_t lsr_at(std::uint32_t milliseconds) {
  return (milliseconds / 1000) << 16U | ((milliseconds % 1000) * 65536 + 999) / 1000;
}

struct Result {
  std::uint16_t kind;
  std::uint32_t round_trip;
  std::uint32_t loss;
  std::uint32_t jitter;
  std::string mos;
};

std::vector<Result> results_of(const Octets& datagram) {
  std::vector<Result> results;
  base::ByteReader in(datagram);
  in.seek(108);
  while (in.remaining() >= 18) {
    Result result{in.be16(), in.be32(), in.be32(), in.be32(), {}};
    result.mos = std::string(in.text(4));
    results.push_back(result);
  }
  return results;
}

class PeerReports : public CommandLog {
 protected:
  /// A call to the peer, with voice-quality monitoring of two results a datagram. The media
  /// sockets are made once and kept for the life of the program, so the call runs in a program
  /// of its own.
  void in_call(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          with_fifos([&] {
            tests::attach_to_network();
            ASSERT_EQ(port::bind(monitor_, kMonitor), port::OK);
            ASSERT_EQ(port::bind(peer_, kPeerRtcp), port::OK);
            kp_mcb.wan_link = true;
            initRTPTask();
            ASSERT_EQ(qos_monitor_open(kMonitor, 2, tests::kOwnAddress), 1);
            ASSERT_EQ(rtp_manager_control(RtpCommand::start, 0, {{}, 9000}, kPeerRtp, 20,
                                          RTP_SEND_RECEIVE, RTP_START_NORMAL),
                      1);
            body();
          });
          std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
  }

  void peer_sends(const Octets& packet) {
    ASSERT_GT(port::sendto(peer_, packet, kOwnRtcp), 0);
    port::taskDelay(10);
  }

  /// The datagram that has come to the monitoring server, or nothing.
  Octets monitored() {
    port::taskDelay(2);
    if (port::select(monitor_, port::NO_WAIT) != 1) return {};
    Octets datagram(2000);
    const int length = port::recvfrom(monitor_, datagram);
    datagram.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return datagram;
  }

  port::ScopedSocket monitor_{port::SocketType::udp};
  port::ScopedSocket peer_{port::SocketType::udp};
};

std::string mos_text(std::uint32_t jitter, std::uint32_t round_trip, std::uint32_t loss) {
  float mos = getMos(jitter, round_trip, loss);
  if (mos < 0 || mos > 5) mos = 0;
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%1.2f", static_cast<double>(mos));
  return text.data();
}

// The round trip is now less the peer's delay less the time of the report that it answers.
TEST_F(PeerReports, EachSenderReportGivesAResultAndEveryTwoADatagram) {
  in_call([&] {
    // A minute into the call, the peer answers a report of ours that it got a minute ago.
    port::taskDelay(35000);
    const std::uint32_t now_ms = port::tickGet() * 2;
    const std::uint32_t answered = lsr_at(now_ms - 60150);
    peer_sends(sender_report(0xAAAA0001, 0xBBBB0002, 64, 80, answered, 60 * 65536));
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 0xAAAA0001U);
    EXPECT_EQ(get_last_recv_sr_ntp_frac(), 0xBBBB0002U);
    EXPECT_NEAR(get_last_recv_sr_ticks(), now_ms / 2, 12);
    EXPECT_EQ(get_last_recv_lsr_time(), answered);
    EXPECT_EQ(get_last_recv_fraction(), 64U);
    EXPECT_EQ(get_last_recv_jitter(), 80U);
    EXPECT_EQ(get_rtcp_count(), 1U);
    EXPECT_TRUE(monitored().empty()) << "one result of two";

    peer_sends(sender_report(1, 2, 0, 0, lsr_at(5000), 0));
    EXPECT_EQ(get_rtcp_count(), 0U);
    const std::vector<Result> results = results_of(monitored());
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].kind, 5);
    EXPECT_NEAR(results[0].round_trip, 150, 10);
    EXPECT_EQ(results[0].loss, 25U) << "64 in 256";
    EXPECT_EQ(results[0].jitter, 80U);
    EXPECT_EQ(results[0].mos, mos_text(80, results[0].round_trip, 25));
    EXPECT_EQ(results[1].kind, 5);
    EXPECT_EQ(results[1].round_trip, 0U) << "no delay since the report";
    EXPECT_EQ(results[1].loss, 0U);
    EXPECT_EQ(results[1].mos, "4.41");

    // A report that answers one from the future is no round trip at all; 255 in 256 is 99 %.
    peer_sends(sender_report(3, 4, 255, 7, lsr_at(now_ms + 60000), 65536));
    peer_sends(sender_report(3, 4, 1, 0, 0, 0));
    const std::vector<Result> next = results_of(monitored());
    ASSERT_EQ(next.size(), 2U);
    EXPECT_EQ(next[0].round_trip, 0U);
    EXPECT_EQ(next[0].loss, 99U);
    EXPECT_EQ(next[0].mos, mos_text(7, 0, 99));
    EXPECT_EQ(next[1].loss, 0U) << "1 in 256";
  });
}

// A BYE sends what there is at once; a compound is judged by its first packet alone.
TEST_F(PeerReports, AByeSendsTheResultsAtOnceAndOtherPacketsAreIgnored) {
  in_call([&] {
    peer_sends(sender_report(9, 9, 128, 20, 0, 0));
    Octets receiver_report = {0x81, 201, 0, 7};
    receiver_report.resize(32);
    const Octets report = sender_report(5, 6, 0, 0, 0, 0);
    Octets compound = receiver_report;
    compound.insert(compound.end(), report.begin(), report.end());
    for (const Octets& ignored :
         {compound, Octets{0x81, 202, 0, 1, 0, 0, 0, 0}, Octets{0x80, 204, 0, 1, 0, 0, 0, 0}}) {
      peer_sends(ignored);
    }
    EXPECT_EQ(get_rtcp_count(), 1U);
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 9U);
    EXPECT_TRUE(monitored().empty());

    peer_sends({0x81, 203, 0, 1, 0xFE, 0xED, 0xBE, 0xEF});
    const std::vector<Result> results = results_of(monitored());
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].loss, 50U);
    EXPECT_EQ(results[0].jitter, 20U);
    EXPECT_EQ(results[1].kind, 0) << "not filled";
  });
}

// The round trip counts milliseconds: now, on the low 16 bits of the seconds since the start, less
// the peer's delay, less the time of the report that it answers.
TEST_F(PeerReports, TheRoundTripIsCountedInMillisecondsOfTheLowSixteenBitsOfTheSeconds) {
  in_call([&] {
    const struct {
      std::uint32_t uptime_s;
      std::uint32_t lsr;
      std::uint32_t dlsr;
    } cases[] = {
        {100, 40 << 16U | 0x8000, 59 * 65536 + 19661},
        {65536 + 70, 10 << 16U | 0x4000, 59 * 65536 + 45875},
        {3 * 65536 + 9, 2 << 16U | 0xC000, 6 * 65536},
    };
    for (const auto& [uptime_s, lsr, dlsr] : cases) {
      port::tickSet(uptime_s * 500);
      peer_sends(sender_report(1, 2, 0, 0, lsr, dlsr));
      const std::uint32_t arrival_ms = get_last_recv_sr_ticks() * 2;
      peer_sends(sender_report(1, 2, 0, 0, 0, 0));
      const std::vector<Result> results = results_of(monitored());
      ASSERT_EQ(results.size(), 2U) << uptime_s;
      const std::int64_t now = arrival_ms / 1000 % 65536 * 1000 + arrival_ms % 1000;
      const std::int64_t answered = (lsr >> 16U) * 1000 + (lsr & 0xFFFFU) * 1000 / 65536;
      EXPECT_EQ(results[0].round_trip, now - std::int64_t{dlsr} * 1000 / 65536 - answered)
          << uptime_s;
      EXPECT_GT(results[0].round_trip, 0U) << uptime_s;
    }
  });
}

// Only a sender report with a report block from the peer's address, while the stream receives and
// the network is up, gives a result. Meanwhile what the peer sends waits for the stream.
TEST_F(PeerReports, OnlyAReportWithABlockFromThePeerWhileTheStreamReceivesGivesAResult) {
  in_call([&] {
    Octets without_block = sender_report(21, 22, 0, 0, 0, 0);
    without_block[0] = 0x80;
    without_block[3] = 6;
    without_block.resize(28);
    peer_sends(without_block);
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 21U);
    EXPECT_EQ(get_last_recv_sr_ntp_frac(), 22U);
    EXPECT_EQ(get_rtcp_count(), 0U) << "no result";

    kp_mcb.wan_link = false;
    peer_sends(sender_report(23, 0, 0, 0, 0, 0));
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 21U) << "the network is down";
    kp_mcb.wan_link = true;
    port::taskDelay(4);
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 23U);
    EXPECT_EQ(get_rtcp_count(), 1U);

    rtp_manager_control(RtpCommand::change, 0, {{}, 9000}, kPeerRtp, 20, RTP_SEND, RTP_STOP_ALL);
    peer_sends(sender_report(24, 0, 0, 0, 0, 0));
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 23U) << "the stream only sends";
    rtp_manager_control(RtpCommand::change, 0, {{}, 9000}, kPeerRtp, 20, RTP_RECEIVE, RTP_STOP_ALL);
    port::taskDelay(4);
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 24U);

    rtp_manager_control(RtpCommand::start, 0, {{}, 9000}, {{10, 0, 0, 9}, 20000}, 20,
                        RTP_SEND_RECEIVE, RTP_START_NORMAL);
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 0U) << "a new stream starts afresh";
    peer_sends(sender_report(25, 0, 0, 0, 0, 0));
    EXPECT_EQ(get_last_recv_sr_ntp_sec(), 0U) << "from another address than the peer's";
  });
}

// Just above a loss that takes R to 0 the score dips below 1: 36 % leaves R = 3.2, whose score
// 1 + 0.112 - 0.1232 is shown as it is.
TEST_F(PeerReports, AScoreJustBelowOneIsShownAsItIs) {
  in_call([&] {
    peer_sends(sender_report(1, 1, 93, 0, 0, 0));
    peer_sends(sender_report(1, 1, 0, 0, 0, 0));
    const std::vector<Result> results = results_of(monitored());
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].loss, 36U) << "93 in 256";
    EXPECT_EQ(results[0].mos, "0.99");
  });
}

}  // namespace
}  // namespace orv
