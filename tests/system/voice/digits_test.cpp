// Digits that are dialled during a call: RFC 2833 events, and their tones.
#include <regex>

#include "tests/support/voice.h"

namespace tests {
namespace {

using lab::order::stop_media;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

std::vector<MediaPacket> events_at(const FarEnd& end) {
  std::vector<MediaPacket> events = end.rtp;
  std::erase_if(events, [](const MediaPacket& packet) { return packet.payload_type() != 101; });
  return events;
}

class Digits : public OneVoice, public testing::WithParamInterface<lab::Dialect> {
 protected:
  Digits() : OneVoice(GetParam(), 0) {}
};

TEST_P(Digits, EachGoesOutAsElevenEventsInThePlaceOfVoiceAndIsPlayedLocally) {
  order(start_media(far_end, {.rfc2833 = true}));
  phone().dial("5");
  phone().key_down("#");
  lab.run(100ms);
  phone().key_up("#");
  const Span sharp = listen(lab, 600ms);

  const std::vector<MediaPacket> events = events_at(far_end);
  ASSERT_THAT(events, SizeIs(22));
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    const std::size_t place = i % 11;
    EXPECT_EQ(events[i].bytes.size(), 16U);
    EXPECT_EQ(events[i].u8(1) >> 7U, place == 0) << "marker";
    EXPECT_EQ(events[i].be32(4), events[i - place].be32(4)) << "timestamp";
    EXPECT_EQ(events[i].u8(12), i < 11 ? 5U : 11U) << "event";
    EXPECT_EQ(events[i].u8(13), place < 8 ? 10U : 0x80U + 10) << "end bit and volume";
    EXPECT_EQ(events[i].be16(14), 160 * std::min<std::size_t>(place, 8)) << "duration";
  }
  for (std::size_t i = 1; i < far_end.rtp.size(); ++i) {
    ASSERT_EQ(far_end.rtp[i].sequence(), (far_end.rtp[i - 1].sequence() + 1) % 65536);
    ASSERT_EQ(far_end.rtp[i].be32(8), far_end.rtp[0].be32(8));
  }
  const lab::Sound after_the_click = heard({sharp.from + 40ms, sharp.from + 140ms});
  EXPECT_GT(after_the_click.level_at(941), kAudible);
  EXPECT_GT(after_the_click.level_at(1477), kAudible);
}

TEST_P(Digits, ThoseStillQueuedWhenACallEndsNeverReachTheNextPeer) {
  FarEnd next(lab.lan(), 241);
  order(start_media(far_end, {.rfc2833 = true}));
  for (const char* key : {"1", "2", "3", "4", "5", "6"}) {
    phone().key_down(key);
    lab.run(40ms);
    phone().key_up(key);
    lab.run(40ms);
  }
  listen_to(stop_media(), 10ms);
  ASSERT_THAT(events_at(far_end), SizeIs(testing::AllOf(testing::Gt(11), testing::Lt(44))));

  // Nor do the digits that dial the next call.
  phone().dial("78");
  listen_to(start_media(next, {.rfc2833 = true}), 2s);
  EXPECT_THAT(next.rtp, Not(IsEmpty()));
  EXPECT_THAT(events_at(next), IsEmpty());
  phone().dial("9");
  lab.run(300ms);
  EXPECT_THAT(events_at(next), SizeIs(11));
}

INSTANTIATE_TEST_SUITE_P(Both, Digits, kDialects, dialect_name);

using DigitsOnTheWire = OneVoice;

TEST_F(DigitsOnTheWire, AreSentOnlyWhenTheServerAsks) {
  order(start_media(far_end));
  phone().dial("5");
  lab.run(300ms);
  EXPECT_THAT(events_at(far_end), IsEmpty());
}

// Texts of digits handed to the sender from the shell while it sends no events wait in its queue,
// which holds four texts of up to 16 digits and drops the rest; switched on, the sender sends
// what waited, in its order.
TEST_F(DigitsOnTheWire, WaitForTheSenderFourTextsOfSixteenAtMost) {
  order(start_media(far_end));
  for (const char* text : {"0123456789*#01234", "5", "67", "8", "9"}) {
    phone().shell(std::string("mDTMF_Send \"") + text + "\"");
  }
  lab.run(500ms);
  ASSERT_THAT(events_at(far_end), IsEmpty());
  phone().shell("set_dtmf_send 1");
  lab.run(5s);

  std::string sent;
  for (const MediaPacket& event : events_at(far_end)) {
    if (event.u8(1) >> 7U != 0) sent += std::string_view("0123456789*#").at(event.u8(12));
  }
  EXPECT_EQ(sent, "0123456789*#01235678");
  EXPECT_THAT(events_at(far_end), SizeIs(20 * 11));
}

// The sender keeps at most 100 digits to send: a text that would take it past them is cut.
TEST_F(DigitsOnTheWire, TheSenderKeepsAHundredDigitsAtMost) {
  std::string digits;
  while (digits.size() < 7 * 16) digits += "0123456789*#";
  digits.resize(7 * 16);
  const auto hand_over = [&](std::size_t first, std::size_t texts) {
    for (std::size_t text = first; text < first + texts; ++text) {
      phone().shell("mDTMF_Send \"" + digits.substr(16 * text, 16) + "\"");
    }
  };
  order(start_media(far_end));
  hand_over(0, 4);
  phone().shell("set_dtmf_send 1");
  // The sender takes one text for each voice packet, and lets a digit go after eleven packets.
  lab.run(100ms);
  hand_over(4, 3);
  lab.run(100ms);
  phone().shell("vDTMF_Duration = 160");
  lab.run(10s);

  std::string sent;
  for (const MediaPacket& event : events_at(far_end)) {
    if (event.u8(1) >> 7U != 0) sent += std::string_view("0123456789*#").at(event.u8(12));
  }
  EXPECT_EQ(sent, digits.substr(0, 100));
}

// The DTMF task's queue holds 30 digits behind the one that it is playing: a 32nd handed to it
// at once is refused, and the 31 others go out one after the other.
TEST_F(DigitsOnTheWire, TheTaskHoldsThirtyDigitsBehindTheOneThatItPlays) {
  order(start_media(far_end, {.rfc2833 = true}));
  const lab::Time began = lab.now();
  for (int key = 0; key < 32; ++key) {
    phone().shell("key_buffer_for_dtmf 0, " + std::to_string(key % 12) + ", 101");
  }
  ASSERT_LT(lab.now() - began, 190ms) << "the task would have taken a second digit";
  const std::string& console = phone().console();
  constexpr std::string_view kRefused = "msgQSend Failed -- key_buffer_for_dtmf()";
  const std::size_t refused = console.find(kRefused);
  EXPECT_NE(refused, std::string::npos);
  EXPECT_EQ(console.find(kRefused, refused + 1), std::string::npos) << "refused once";
  lab.run(8s);

  std::string sent;
  for (const MediaPacket& event : events_at(far_end)) {
    if (event.u8(1) >> 7U != 0) sent += std::string_view("0123456789*#").at(event.u8(12));
  }
  EXPECT_EQ(sent, "0123456789*#0123456789*#0123456");
}

TEST_F(DigitsOnTheWire, AreProtectedLikeTheVoiceAndCountItsPacketTime) {
  far_end.echo();
  order({lab::order::voice_values(30),
         start_media(far_end, {.srtp = lab::Srtp::tag80, .rfc2833 = true})});
  phone().dial("5");
  lab.run(500ms);

  const std::vector<MediaPacket> events = events_at(far_end);
  EXPECT_THAT(events, SizeIs(9));
  for (const MediaPacket& event : events) EXPECT_EQ(event.bytes.size(), 16U + 10);
  EXPECT_FALSE(phone().has_printed("err status"));
}

// Each packet of a digit adds 8 timestamp units per millisecond of the packet time of the call's
// first codec, whatever the packet time of the codecs behind it, until the duration is no longer
// below 1280 less one step; the final packet and its two repeats then carry the end bit.
TEST_F(DigitsOnTheWire, StepTheirDurationByOnePacketOfTheFirstCodec) {
  const struct {
    lab::Codec codec;
    int packet_ms;
    std::vector<unsigned> durations;
  } cases[] = {
      {lab::Codec::g711_ulaw,
       10,
       {0, 80, 160, 240, 320, 400, 480, 560, 640, 720, 800, 880, 960, 1040, 1120, 1200, 1280, 1280,
        1280}},
      {lab::Codec::g711_alaw, 20, {0, 160, 320, 480, 640, 800, 960, 1120, 1280, 1280, 1280}},
      {lab::Codec::g729a, 40, {0, 320, 640, 960, 1280, 1280, 1280}},
  };
  for (const auto& [codec, packet_ms, durations] : cases) {
    SCOPED_TRACE(packet_ms);
    far_end.rtp.clear();
    order({lab::order::voice_values(packet_ms),
           start_media(far_end, {.codec = codec, .packet_ms = packet_ms, .rfc2833 = true})});
    phone().dial("5");
    lab.run(800ms);

    const std::vector<MediaPacket> events = events_at(far_end);
    std::vector<unsigned> sent;
    for (const MediaPacket& event : events) sent.push_back(event.be16(14));
    EXPECT_EQ(sent, durations);
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].u8(13) >> 7U, i + 3 >= durations.size()) << "end bit of " << i;
    }
    listen_to(stop_media(), 100ms);
  }
}

// With the sender's trace switched on from the shell, the memory trace holds the digit as it is
// queued and then each packet by its kind with what the socket took; switched off, nothing.
TEST_F(DigitsOnTheWire, AreTracedInMemoryPacketByPacketWhenTheShellAsks) {
  order(start_media(far_end, {.rfc2833 = true}));
  phone().dial("4");
  lab.run(300ms);
  EXPECT_EQ(phone().shell("trace_printf 0"), "value = 0 = 0x0\n") << "the trace is off by default";

  phone().shell("trace_rtp_dtmf = 1");
  phone().dial("5");
  lab.run(300ms);
  const std::string queued = phone().shell("trace_printf 0");
  EXPECT_TRUE(std::regex_match(
      queued, std::regex("\\n\\[00000\\]\\[0\\] mDTMF_Send\\(\\) [^:]+:[0-9]+,dtmf=5,size=1\\n"
                         "value = 1 = 0x1\\n")))
      << queued;
  std::string kinds;
  for (int entry = 1; entry <= 11; ++entry) {
    const std::string text = phone().shell("trace_printf " + std::to_string(entry));
    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        text, match,
        std::regex("\\n\\[[0-9]{5}\\]\\[([1-5])\\] \\w+\\(\\) [^:]+:[0-9]+, rv=16\\n")))
        << entry << ": " << text;
    kinds += match[1].str();
  }
  EXPECT_EQ(kinds, "13333333245");
  EXPECT_EQ(phone().shell("trace_printf 12"), "value = 0 = 0x0\n");
}

TEST_F(DigitsOnTheWire, GoInBandWhenEventsAreSwitchedOffFromTheShell) {
  phone().shell("dtmf_type = 0");
  order(start_media(far_end, {.rfc2833 = true}));
  phone().dial("5");
  lab.run(300ms);

  EXPECT_THAT(events_at(far_end), IsEmpty());
  std::vector<std::int16_t> samples;
  for (const MediaPacket& packet : far_end.rtp) {
    for (const unsigned code : std::span(packet.bytes).subspan(12)) {
      const unsigned bits = ~code;  // G.711 mu-law
      const int magnitude = ((((bits & 0x0FU) << 3U) + 0x84) << (bits >> 4U & 7U)) - 0x84;
      samples.push_back(static_cast<std::int16_t>((bits & 0x80U) != 0 ? -magnitude : magnitude));
    }
  }
  const lab::Sound sent(samples);
  EXPECT_GT(sent.level_at(770), kAudible);
  EXPECT_GT(sent.level_at(1336), kAudible);
}

}  // namespace
}  // namespace tests
