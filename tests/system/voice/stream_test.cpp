// One telephone's media stream: whom it listens to, how it changes peers, and what it leaves
// behind.
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/resources.h"
#include "tests/support/voice.h"

namespace tests {
namespace {

using lab::Srtp;
using lab::order::stop_media;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr unsigned kSenderReport = 200;
constexpr unsigned kBye = 203;

std::vector<unsigned> rtcp_types(const FarEnd& end) {
  std::vector<unsigned> types;
  for (const MediaPacket& packet : end.rtcp) types.push_back(packet.u8(1));
  return types;
}

std::ptrdiff_t occurrences(const std::string& text, const char* pattern) {
  const std::regex expression(pattern);
  return std::distance(std::sregex_iterator(text.begin(), text.end(), expression), {});
}

class Stream : public OneVoice {
 protected:
  explicit Stream(lab::Dialect dialect = lab::Dialect::kp) : OneVoice(dialect) {}

  /// The types of service of the voice and of its reports that the telephone sends the far end in
  /// the 5.5 s after these orders: more than one report period.
  using Tos = std::set<std::uint8_t>;
  std::pair<Tos, Tos> media_tos_after(const std::vector<lab::Order>& orders) {
    const lab::Capture capture(lab.lan());
    order(orders);
    lab.run(5500ms);
    Tos rtp_tos;
    Tos rtcp_tos;
    for (const lab::SeenFrame& frame : capture.frames()) {
      const auto datagram = lab::read_udp(frame.bytes);
      if (!datagram || datagram->from.address != address_of(201) ||
          datagram->to.address != far_end.endpoint().address) {
        continue;
      }
      if (datagram->to.port == FarEnd::kRtpPort) rtp_tos.insert(datagram->tos);
      if (datagram->to.port == FarEnd::kRtpPort + 1) rtcp_tos.insert(datagram->tos);
    }
    return {rtp_tos, rtcp_tos};
  }

  Span settle_and_listen() {
    lab.run(500ms);
    return listen(lab, 500ms);
  }
  double voice_level(Span span) { return heard(span).level_at(kVoiceHertz); }

  FarEnd other{lab.lan(), 241};
};

TEST_F(Stream, IsTakenFromThePeersAddressAlone) {
  far_end.on_rtp = [&](const lab::Octets& packet) { other.send_rtp(packet); };
  order(start_media(far_end));
  const Span from_stranger = settle_and_listen();
  far_end.echo();
  const Span from_peer = settle_and_listen();

  EXPECT_LT(voice_level(from_stranger), kSilent);
  EXPECT_GT(voice_level(from_peer), kAudible);
}

TEST_F(Stream, AlteredOrReplayedSrtpIsNeverHeard) {
  const auto alter = [&](lab::Octets packet) {
    packet.at(100) ^= 1U;
    far_end.send_rtp(packet);
  };
  far_end.on_rtp = alter;
  order(start_media(far_end));
  const Span altered_in_the_clear = settle_and_listen();

  order({stop_media(), start_media(far_end, {.srtp = Srtp::tag32})});
  const Span altered = settle_and_listen();
  far_end.echo();
  const Span genuine = settle_and_listen();
  far_end.on_rtp = [&, next = far_end.rtp.size() - 40](const lab::Octets&) mutable {
    far_end.send_rtp(far_end.rtp.at(next++).bytes);
  };
  lab.run(400ms);
  const Span replayed = listen(lab, 350ms);

  EXPECT_GT(voice_level(altered_in_the_clear), kAudible);
  EXPECT_LT(heard(altered).level(), kSilent);
  EXPECT_GT(voice_level(genuine), kAudible);
  EXPECT_LT(heard(replayed).level(), kSilent);
  EXPECT_THAT(phone().console(), HasSubstr("srtp_unprotect err status:7"));
  EXPECT_THAT(phone().console(), HasSubstr("srtp_unprotect err status:9"));
}

TEST_F(Stream, NothingLeavesInTheClearAsAnSrtpCallBeginsAndEnds) {
  for (auto pause = 40ms; pause < 60ms; ++pause) {
    listen_to(start_media(far_end, {.srtp = Srtp::tag80}), pause);
    listen_to(stop_media(), 10ms);
  }
  ASSERT_GE(far_end.rtp.size(), 20U);
  for (const MediaPacket& packet : far_end.rtp) EXPECT_EQ(packet.bytes.size(), 12U + 160 + 10);
}

TEST_F(Stream, ARepeatedStartChangesNothingUnlessTheKeysDiffer) {
  const auto ssrc_after = [&](const lab::Order& start) {
    order(start);
    return far_end.rtp.back().be32(8);
  };
  const lab::Voice secure{.srtp = Srtp::tag80};
  const std::uint32_t clear = ssrc_after(start_media(far_end));
  EXPECT_EQ(ssrc_after(start_media(far_end)), clear);
  const std::uint32_t first_keys = ssrc_after(start_media(far_end, secure));
  EXPECT_NE(first_keys, clear);
  EXPECT_EQ(ssrc_after(start_media(far_end, secure)), first_keys);
  EXPECT_NE(ssrc_after(lab::order::start_media(lab::Dialect::kp, secure, far_end.endpoint())),
            first_keys);
}

// Each start while a session runs says whether it keeps the session or starts it again.
TEST_F(Stream, EachStartDuringASessionSaysWhatItDoes) {
  const lab::Voice secure{.srtp = Srtp::tag80};
  const auto printed = [&](const lab::Order& start) {
    phone().history().console.clear();
    order(start);
    return phone().console();
  };
  printed(start_media(far_end));
  EXPECT_THAT(printed(start_media(far_end)), HasSubstr("#### Same Destination !!!! ####\n"));
  EXPECT_THAT(
      printed(start_media(far_end, secure)),
      HasSubstr("############# sRTP is running #############\n sRTP stop and start again!!!\n"));
  EXPECT_THAT(printed(start_media(far_end, secure)),
              HasSubstr("#### sRTP Same Destination !!!! ####\n"));
  EXPECT_THAT(
      printed(start_media(other)),
      HasSubstr("############# RTP is running #############\n RTP stop and start again!!!\n"));
  EXPECT_THAT(printed(start_media(other)), HasSubstr("#### Same Destination !!!! ####\n"));
}

// The voice tasks of a call, and the digit pacer once a digit has gone out, run at their
// priorities: the receive task above the transmit and report tasks, the digit pacer far below.
TEST_F(Stream, TheTasksOfACallRunAtTheirPriorities) {
  order(start_media(far_end, {.rfc2833 = true}));
  phone().dial("5");
  lab.run(500ms);

  std::map<std::string, std::string> priorities;
  std::istringstream lines(phone().shell("taskShow"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name;
    std::string id;
    std::string priority;
    if (fields >> name >> id >> priority) priorities[name] = priority;
  }
  EXPECT_EQ(priorities["tMVX_RTPT"], "4");
  EXPECT_EQ(priorities["tRTPRX0"], "3");
  EXPECT_EQ(priorities["rtcp0"], "4");
  EXPECT_EQ(priorities["tMVX_DTMF"], "45");
}

// The protection library is started once, at start-up, before its two locks are made.
TEST_F(Stream, TheProtectionLibraryStartsOnceAtStartUp) {
  const std::string console = phone().console();
  EXPECT_THAT(console, HasSubstr("srtp_init(): Success\nTx/RX semaphore initialization\n"));
  EXPECT_EQ(occurrences(console, "srtp_init\\(\\)"), 1);
}

// The shell's uptime counts hours, minutes and seconds, with no days, from the first time the
// server sets the clock; a later setting starts nothing again.
TEST_F(Stream, TheUptimeCountsFromTheFirstSettingOfTheClock) {
  const std::chrono::sys_seconds first = server.setup().epoch;
  order(lab::order::set_time(first));
  EXPECT_EQ(phone().shell("uptime"), "uptime - 00:00:00\nvalue = 0 = 0x0\n");
  lab.run(27h + 5s);
  EXPECT_EQ(phone().shell("uptime"), "uptime - 27:00:05\nvalue = 0 = 0x0\n");
  order(lab::order::set_time(first + 12h));
  lab.run(1h + 4min);
  EXPECT_EQ(phone().shell("uptime"), "uptime - 28:04:05\nvalue = 0 = 0x0\n");
}

// The voice and its reports carry the type of service that the server last gave, in datagrams
// from the telephone's two media ports.
TEST_F(Stream, TheVoiceAndItsReportsCarryTheServersTypeOfService) {
  EXPECT_EQ(media_tos_after({lab::order::voice_values(20, 0xB8), start_media(far_end)}),
            std::pair(Tos{0xB8}, Tos{0xB8}));
}

// When the server gives no type of service, the voice and its reports carry none.
TEST_F(Stream, WithoutTheServersTypeOfServiceTheVoiceCarriesNone) {
  EXPECT_EQ(media_tos_after({start_media(far_end)}), std::pair(Tos{0}, Tos{0}));
}

class HxrStream : public Stream {
 protected:
  HxrStream() : Stream(lab::Dialect::hxr) { phone_setup.settings["TOS_VALUE"] = "104"; }
};

// In this dialect the telephone's own type-of-service setting stands in for the server's.
TEST_F(HxrStream, WithoutTheServersTypeOfServiceTheVoiceCarriesTheSetting) {
  EXPECT_EQ(media_tos_after({start_media(far_end)}), std::pair(Tos{104}, Tos{104}));
}

TEST_F(Stream, AStartWithNoOtherPartyDoesNothing) {
  order(lab::order::start_media(lab::Dialect::kp, {}, {base::Ipv4Address::broadcast(), 20000}));
  EXPECT_THAT(phone().shell("taskShow"), Not(HasSubstr("tRTPRX0")));
}

// Every fiftieth stop of a running session raises the media signal; a stop with none running is
// not counted.
TEST_F(Stream, TheFiftiethStopOfARunningSessionRaisesTheMediaSignal) {
  const auto signal = [&] { return phone().shell("rtp_get_media_signal"); };
  for (int stops = 1; stops <= 49; ++stops) {
    order({start_media(far_end), stop_media()});
    order(stop_media());
  }
  EXPECT_THAT(signal(), HasSubstr("value = 0 = 0x0"));
  phone().shell("rtp_stop_action_api");
  EXPECT_THAT(signal(), HasSubstr("value = 0 = 0x0"));
  order({start_media(far_end), stop_media()});
  EXPECT_THAT(signal(), HasSubstr("value = 1 = 0x1"));
  phone().shell("rtp_set_media_signal 0");
  for (int stops = 1; stops <= 49; ++stops) order({start_media(far_end), stop_media()});
  EXPECT_THAT(signal(), HasSubstr("value = 0 = 0x0")) << "the count starts again";
  order({start_media(far_end), stop_media()});
  EXPECT_THAT(signal(), HasSubstr("value = 1 = 0x1"));
}

// The media sockets are made by the first stream that gets them. A stream for which the stack has
// none sends no voice and no report, and says so; the next stream makes them and is heard.
TEST_F(Stream, AStreamWithoutSocketsSendsNothingAndSaysSoAndTheNextMakesThem) {
  phone().shell(R"(dbgcmd "set sys spylevel 3")");
  phone().shell("socketRefuse 2");
  order(start_media(far_end));
  lab.run(5500ms);
  EXPECT_THAT(far_end.rtp, IsEmpty());
  EXPECT_THAT(far_end.rtcp, IsEmpty());
  order(stop_media());
  lab.run(100ms);
  const std::string console = phone().console();
  for (const char* said : {"get_socket_for_rtp : socket error ",
                           "get_socket_for_rtcp : socket error ", "Error in sending rtp data\n",
                           "Error in sending rtcp(sr)\n", "Error in sending rtcp(bye)\n"}) {
    EXPECT_THAT(console, HasSubstr(said));
  }

  phone().history().console.clear();
  order(start_media(far_end));
  lab.run(5500ms);
  EXPECT_THAT(far_end.rtp, Not(IsEmpty()));
  EXPECT_THAT(rtcp_types(far_end), ElementsAre(kSenderReport));
  EXPECT_THAT(phone().console(), Not(HasSubstr("rror")));
}

TEST_F(Stream, AStopFollowedAtOnceByAStartLeavesOneOfEachTaskAndOneReportTimer) {
  order(start_media(far_end));
  order({stop_media(), start_media(other)});
  lab.run(10s);

  const std::string tasks = phone().shell("taskShow");
  EXPECT_EQ(occurrences(tasks, "tRTPRX"), 1) << tasks;
  EXPECT_EQ(occurrences(tasks, "rtcp"), 1) << tasks;
  EXPECT_THAT(rtcp_types(other), ElementsAre(kSenderReport, kSenderReport));
  ASSERT_THAT(rtcp_types(far_end), ElementsAre(kBye));

  const std::uint32_t old_ssrc = far_end.rtp.front().be32(8);
  EXPECT_EQ(far_end.rtcp.front().be32(4), old_ssrc);
  // The BYE is its header alone: version 2, one source, length 1, and that source.
  EXPECT_THAT(far_end.rtcp.front().bytes, testing::SizeIs(8));
  EXPECT_EQ(far_end.rtcp.front().be32(0), 0x81CB0001U);
  for (const MediaPacket& packet : other.rtp) ASSERT_NE(packet.be32(8), old_ssrc);
  EXPECT_THAT(phone().console(), Not(HasSubstr("Error in sending"))) << "every packet went";
}

TEST_F(Stream, RunsAfterTheShellHasStartedTheTasksAfresh) {
  for (int task = 0; task < 5; ++task) {
    EXPECT_THAT(phone().shell("createTask 5, " + std::to_string(task)), HasSubstr(" created..."));
  }
  EXPECT_THAT(phone().shell("createTask 5, 5"), HasSubstr("value = -1"));
  far_end.echo();
  order(start_media(far_end, {.rfc2833 = true}));
  phone().dial("1");
  const Span call = settle_and_listen();

  EXPECT_EQ(std::ranges::count(far_end.rtp, 101U, &MediaPacket::payload_type), 11);
  EXPECT_THAT(phone().shell("taskShow"), Not(testing::ContainsRegex("SUSPEND|\\+S")));
  EXPECT_GT(voice_level(call), kAudible);
}

class LongService : public Stream {
 protected:
  LongService() { count_heap_exactly(phone_setup); }

  Resources resources() {
    lab.run(1s);
    return resources_of(phone());
  }
};

TEST_F(LongService, AThousandCallsLeaveNothingBehind) {
  far_end.echo();
  const auto make_call = [&](int number) {
    const lab::Voice voice{.codec = static_cast<lab::Codec>(number % 3),
                           .srtp = number % 2 == 0 ? Srtp::tag80 : Srtp::off,
                           .monitor = other.endpoint()};
    listen_to(lab::order::ring(1), 4ms);
    listen_to(lab::order::ring(0), 4ms);
    far_end.rtp.clear();
    listen_to(start_media(far_end, voice), 60ms);
    listen_to(stop_media(), 12ms);
    ASSERT_THAT(far_end.rtp, Not(IsEmpty())) << "call " << number;
  };

  lab.run(10s);  // The start-up task ends.
  make_call(0);
  const Resources after_the_first = resources();
  for (int number = 1; number < 1000 && !HasFailure(); ++number) make_call(number);

  const Resources after_the_last = resources();
  EXPECT_EQ(after_the_last.objects, after_the_first.objects);
  // Less than a byte a call: a block may be handed out a little larger than the time before.
  EXPECT_NEAR(after_the_last.heap, after_the_first.heap, 999);
  EXPECT_EQ(far_end.rtcp.size(), 1000U);
}

}  // namespace
}  // namespace tests
