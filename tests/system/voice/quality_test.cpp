// RTCP and the voice-quality report: they say what the network did to a call.
#include <set>

#include "tests/support/voice.h"

namespace tests {
namespace {

using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;

constexpr base::Endpoint kMonitor{kServerAddress, 7000};
// Without results a summary is 108 bytes long. A result adds 2 + 4 + 4 + 4 + 4 = 18, so three make
// 162 and fifty make 1008, the sizes that the tests below expect.
constexpr std::size_t kFirstResult = 108;
constexpr std::size_t kResultSize = 18;

struct Result {
  unsigned kind = 0;
  unsigned round_trip = 0;
  unsigned loss_percent = 0;
  unsigned jitter = 0;
  // The length is given because the literal alone would end at its first NUL and leave an empty
  // string. A slot that was never filled reads back as four NULs, so it equals Result{}.
  std::string mos{"\0\0\0\0", 4};

  bool operator==(const Result&) const = default;
};

// Result 1 starts at 108 + 18 = 126: its kind is at 126, round trip at 128, loss at 132, jitter at
// 136 and score at 140 to 143. The values fill Result in the order of its members, so the two must
// change together.
Result result_of(const MediaPacket& report, std::size_t index) {
  const std::size_t at = kFirstResult + kResultSize * index;
  return {report.be16(at), report.be32(at + 2), report.be32(at + 6), report.be32(at + 10),
          report.text(at + 14, 4)};
}

// Picks the voice by its destination port. RTCP to port 9001 and summaries to port 7000 pass
// unharmed, so their number stays exact while the voice suffers. A frame that does not parse as
// UDP is left alone as well.
bool is_rtp(base::Bytes frame) {
  const auto datagram = lab::read_udp(frame);
  return datagram && datagram->to.port == 9000;
}

using BadNetwork = TwoVoices;

// The spans are fitted to reports about 5 s apart: the first covers a clean network, the second
// falls wholly within the 9 s of impairment, and the third comes after it has ended.
TEST_F(BadNetwork, TheCallGoesOnAndTheReportsSayWhatHappened) {
  server.setup().voice = {.srtp = lab::Srtp::tag80, .monitor = kMonitor, .reports_per_summary = 3};
  const lab::Capture capture(lab.lan());
  connect();
  const Span clean = listen(lab, 5s);
  lab.lan().impair({.loss = 0.05, .jitter = 40ms, .only = is_rtp});
  const Span impaired = listen(lab, 9s);
  // Nothing more is lost from here on, so the total in the third report can be compared exactly
  // with the gaps in the capture.
  lab.lan().impair({});
  lab.run(1500ms);

  // What the LAN really did to the caller's packets.
  std::set<unsigned> arrived;
  int overtaken = 0;
  for (const MediaPacket& packet : sent_by(capture, 201, {address_of(202), 9000})) {
    // The set is ordered, so its last element is the highest sequence number so far, and a lower
    // one was overtaken on the way. Arrivals 1, 2, 4, 3 count one. An empty set has no last
    // element, hence the first condition.
    if (!arrived.empty() && packet.sequence() < *arrived.rbegin()) ++overtaken;
    arrived.insert(packet.sequence());
  }
  // The range of numbers less those that arrived: 10, 11, 13, 14 give 14 - 10 + 1 - 4 = 1. This
  // needs a sequence that does not wrap during the call.
  const std::size_t lost = *arrived.rbegin() - *arrived.begin() + 1 - arrived.size();
  // Had the LAN dropped or reordered next to nothing, the checks below would prove little.
  ASSERT_GT(lost, 10U);
  ASSERT_GT(overtaken, 10);

  const std::vector<MediaPacket> reports = sent_by(capture, 202, {address_of(201), 9001});
  ASSERT_THAT(reports, SizeIs(3));
  // The word at 32 holds the fraction lost in its top byte and the running total in the other
  // three, so one zero covers both.
  EXPECT_EQ(reports[0].be32(32), 0U) << "fraction and number lost";
  // RTCP gives jitter in timestamp units, 8 to the millisecond at 8 kHz, so this allows less than
  // 3 ms.
  EXPECT_LT(reports[0].be32(40), 3U * 8) << "jitter";
  EXPECT_NEAR(reports[1].u8(32) / 256.0, 0.05, 0.03);
  // Two delays drawn evenly from 40 ms differ by a third of that, on average.
  EXPECT_NEAR(reports[1].be32(40) / 8.0, 40 / 3.0, 6);
  EXPECT_EQ(reports[2].be32(32) & 0xFFFFFFU, lost);

  const std::vector<MediaPacket> summaries = sent_by(capture, 201, kMonitor);
  ASSERT_THAT(summaries, SizeIs(1));
  for (std::size_t i = 0; i < reports.size(); ++i) {
    // The fraction is in 256ths and the percentage is rounded down: 13 * 100 / 256 is 5.
    EXPECT_EQ(result_of(summaries[0], i).loss_percent, reports[i].u8(32) * 100 / 256);
    EXPECT_EQ(result_of(summaries[0], i).jitter, reports[i].be32(40));
  }
  EXPECT_GT(std::stod(result_of(summaries[0], 0).mos), 4.3);
  EXPECT_LT(std::stod(result_of(summaries[0], 1).mos), 4.1);

  const double usual = callee_ears.heard(callee(), {clean.to - 1s, clean.to}).level();
  // A level taken over the whole 9 s could hide a short dropout; in a window of 250 ms it shows.
  for (lab::Time at = impaired.from; at < impaired.to; at += 250ms) {
    EXPECT_NEAR(callee_ears.heard(callee(), {at, at + 250ms}).level(), usual, 3) << at.count();
  }
}

// One telephone faces a far end whose RTCP is written by hand. The capture lives as long as the
// fixture, so summaries() returns those of the whole test so far, and the expected counts run on
// from call to call.
class Reports : public OneVoice {
 protected:
  void start_monitored(std::uint16_t results) {
    order({lab::order::peer_number("0412345678901234"),
           start_media(far_end, {.monitor = kMonitor, .reports_per_summary = results})});
  }

  // Builds one sender report with one report block, 28 + 24 = 52 bytes; its length field counts
  // words less one, 52 / 4 - 1 = 12. The loss lands at byte 32, the jitter at 40, LSR at 44 and
  // DLSR at 48.
  static lab::Octets sender_report(std::uint8_t fraction_lost, std::uint32_t jitter,
                                   std::uint32_t lsr = 0, std::uint32_t dlsr = 0) {
    lab::Octets packet(52);
    base::ByteWriter out(packet);
    // The middle 32 bits of this NTP time, 0x22223333, are what the telephone must return as LSR.
    out.u8(0x81).u8(200).be16(12).be32(0xFA12).be64(0x1111'2222'3333'4444).fill(12);
    out.be32(0).u8(fraction_lost).fill(7).be32(jitter).be32(lsr).be32(dlsr);
    return packet;
  }

  void peer_sends(const lab::Octets& packet) {
    far_end.send_rtcp(packet);
    // Gives the telephone time to take this packet before the next one is sent.
    lab.run(20ms);
  }

  std::vector<MediaPacket> summaries() { return sent_by(capture_, 201, kMonitor); }

 private:
  lab::Capture capture_{lab.lan()};
};

TEST_F(Reports, TheSenderReportDescribesBothStreamsAndTheNextCallStartsAfresh) {
  far_end.echo();
  order(start_media(far_end));
  const lab::Time reported = lab.now();
  peer_sends(sender_report(0, 0));
  lab.run(5s);

  ASSERT_THAT(far_end.rtcp, SizeIs(1));
  const MediaPacket report = far_end.rtcp[0];
  const std::uint32_t ssrc = far_end.rtp[0].be32(8);
  // A sender report of 52 bytes and a source description of 20 travel in one datagram.
  ASSERT_THAT(report.bytes, SizeIs(72));
  EXPECT_EQ(report.be32(0), 0x81C8000CU);
  EXPECT_EQ(report.be32(4), ssrc);
  // Packets of 20 ms make 50 a second, so 250 in 5 s, with 160 octets in each.
  EXPECT_NEAR(report.be32(20), 250, 2) << "packets";
  EXPECT_EQ(report.be32(24), report.be32(20) * 160) << "octets";
  EXPECT_EQ(report.be32(28), ssrc) << "the echo's SSRC";
  EXPECT_EQ(report.be32(44), 0x22223333U) << "LSR";
  // DLSR counts 65536ths of a second, so dividing by 65.536 gives milliseconds.
  EXPECT_NEAR(report.be32(48) / 65.536, (report.at - reported).count(), 10) << "DLSR";
  EXPECT_EQ(report.be32(52), 0x81CA0004U);
  EXPECT_EQ(report.be32(56), ssrc);
  EXPECT_EQ(report.text(60, 12), std::string("\1\7ORV77xx\0\0\0", 12));

  order({lab::order::stop_media(), start_media(far_end)});
  lab.run(5s);
  // The first report, the BYE of the stopped call and the first report of the new one. The new
  // call has had no sender report from the peer, so its LSR is zero.
  ASSERT_THAT(far_end.rtcp, SizeIs(3));
  EXPECT_NEAR(far_end.rtcp[2].be32(20), 250, 2);
  EXPECT_EQ(far_end.rtcp[2].be32(44), 0U);
}

TEST_F(Reports, TheSummaryNamesTheCallAndScoresEachOfThePeersReports) {
  order(lab::order::set_time(server.setup().epoch));
  start_monitored(3);
  ASSERT_TRUE(lab.run_until([&] { return !far_end.rtcp.empty(); }, 6s));
  // The NTP time fills bytes 8 to 15, and its middle 32 bits, from byte 10, are the LSR that a
  // peer sends back.
  const std::uint32_t lsr = far_end.rtcp[0].be32(10);
  // The answer arrives 1185 ms after the report and claims a delay of 65536 units, or 1 s, at the
  // peer. That leaves a round trip of about 185 ms.
  lab.run(far_end.rtcp[0].at + 1185ms - lab.now());
  peer_sends(sender_report(0, 0, lsr, 65536));
  peer_sends(sender_report(0, 0));
  peer_sends(sender_report(103, 7));
  peer_sends(sender_report(13, 80));
  // Three reports have filled the first summary; the stop sends the fourth in a second one,
  // although it is not full.
  order(lab::order::stop_media());

  ASSERT_THAT(summaries(), SizeIs(2));
  const MediaPacket first = summaries()[0];
  ASSERT_THAT(first.bytes, SizeIs(162));
  const unsigned handle = server.reports().back().handle();
  EXPECT_EQ(first.be32(0), 0x7E800000 | handle);
  EXPECT_EQ(first.text(4, 10), std::string("\x00\xA2\x8B\xA0\x60\x00\x01\x00\x00\x01", 10));
  EXPECT_EQ(first.be32(14), address_of(201).value);
  EXPECT_EQ(first.be32(18), handle);
  EXPECT_EQ(first.text(22, 24), "201" + std::string(21, '\0'));
  EXPECT_EQ(first.be32(46), far_end.endpoint().address.value);
  EXPECT_EQ(first.text(50, 16), "0412345678901234");
  // Two bytes for the number of results, two for the year, one each for month, day, hour, minute
  // and second, and a last byte that is 1 in the call's final summary.
  EXPECT_EQ(first.text(66, 10), std::string("\x00\x03\x07\xE8\x01\x0F\x09\x00\x00\x00", 10));
  EXPECT_THAT(first.text(76, 32), MatchesRegex("2401150900002010000004123456[0-9]{4}"));

  EXPECT_NEAR(result_of(first, 0).round_trip, 189, 5);
  EXPECT_THAT(result_of(first, 0).mos, MatchesRegex("4\\.2[04]"));
  // With an LSR of zero no round trip can be worked out, and it is given as 0.
  EXPECT_EQ(result_of(first, 1), (Result{5, 0, 0, 0, "4.41"}));
  EXPECT_EQ(result_of(first, 2), (Result{5, 0, 40, 7, "1.00"}));

  const MediaPacket last = summaries()[1];
  EXPECT_EQ(last.u8(75), 1U);
  EXPECT_EQ(result_of(last, 0), (Result{5, 0, 5, 80, "3.85"}));
  // Slots that no report filled are still there, as zeros.
  EXPECT_EQ(result_of(last, 1), Result{});
}

TEST_F(Reports, TheNumberOfResultsIsHeldBetweenNoneAndFifty) {
  const lab::Octets bye{0x81, 203, 0, 1, 0, 0, 0xFA, 0x12};
  start_monitored(0);
  peer_sends(sender_report(0, 0));
  ASSERT_THAT(summaries(), SizeIs(1));
  EXPECT_THAT(summaries().back().bytes, SizeIs(108));

  order(lab::order::stop_media());
  start_monitored(80);
  peer_sends(bye);
  // One summary for the peer's report, one for the stop and one for the BYE, which ends the second
  // call's report without a stop. The request for 80 results is cut to 50: 108 + 50 * 18 = 1008.
  ASSERT_THAT(summaries(), SizeIs(3));
  EXPECT_THAT(summaries().back().bytes, SizeIs(1008));
}

TEST_F(Reports, ACallThatEndsWithTheRegistrationIsSummedUpApartFromTheNext) {
  start_monitored(1);
  server.fall_silent();
  ASSERT_TRUE(comes_to_show(phone(), "-Connect"));
  ASSERT_THAT(summaries(), SizeIs(1));
  EXPECT_EQ(summaries()[0].u8(75), 1U);

  start_monitored(2);
  order(lab::order::stop_media());
  // The count comes from the second order, not from the call that the lost registration cut off.
  EXPECT_EQ(summaries().back().be16(66), 2U);
}

// The trace tells when a call's report begins and ends, and only when it does: a monitor without
// an address or a port is refused, and the call goes on without a report.
TEST_F(Reports, TheTraceSaysWhenAReportBeginsAndEnds) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  const auto traced = [&](const lab::Order& media, std::string_view text) {
    // Clearing first means that the text can come only from this order. The later has_printed
    // checks rely on it too, as they read what this order left.
    phone().history().console.clear();
    order(media);
    lab.run(200ms);
    return phone().has_printed(std::string(text));
  };
  EXPECT_TRUE(traced(start_media(far_end, {.monitor = kMonitor, .reports_per_summary = 1}),
                     "QOSMonitor Opened"));
  EXPECT_TRUE(traced(lab::order::stop_media(), "QOSMonitor Closed"));

  for (const base::Endpoint refused :
       {base::Endpoint{{}, 7000}, base::Endpoint{kServerAddress, 0}}) {
    SCOPED_TRACE(refused.port);
    EXPECT_FALSE(traced(start_media(far_end, {.monitor = refused, .reports_per_summary = 1}),
                        "QOSMonitor Opened"));
    EXPECT_TRUE(phone().has_printed("RTP START"));
    EXPECT_FALSE(traced(lab::order::stop_media(), "QOSMonitor Closed"));
    EXPECT_TRUE(phone().has_printed("RTP Stop"));
  }
  EXPECT_THAT(summaries(), SizeIs(1));
}

TEST_F(Reports, AreTakenOnlyFromThePeerAndOnlyWhenWhole) {
  FarEnd stranger(lab.lan(), 241);
  const lab::Octets whole = sender_report(0, 0);
  lab::Octets receiver_report = whole;
  receiver_report[1] = 201;
  start_monitored(1);

  stranger.send_rtcp(whole);
  peer_sends(receiver_report);
  // The cuts fall in the header, within the sender's part, just before the report block at 28 and
  // one byte short of the end.
  for (const int length : {1, 2, 16, 28, 51}) peer_sends({whole.begin(), whole.begin() + length});
  lab.run(5s);
  EXPECT_THAT(summaries(), IsEmpty());
  // Zero shows that none of the rejected packets was remembered as the peer's last sender report
  // either.
  EXPECT_EQ(far_end.rtcp.at(0).be32(44), 0U) << "LSR";

  // The same bytes, whole and from the peer, do count, so the silence before was not for want of a
  // working monitor.
  peer_sends(whole);
  EXPECT_THAT(summaries(), SizeIs(1));
}

}  // namespace
}  // namespace tests
