// Calls whose far end is ffmpeg, and whose packets tshark reads.
#include <fstream>

#include "lab/sound.h"
#include "tests/support/interop_test.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::HasSubstr;

// Sets up calls between one telephone and ffmpeg, and checks the sound in both directions and the
// packets on the wire. SetUp registers the telephone with a 700 Hz tone at its microphone; ffmpeg
// answers with 1100 Hz, so each side's sound is known by its pitch. For a call, record must be
// listening before start_call, and speak follows. dissect reads the telephone's packets back from
// the capture that it writes to lan.pcap.
constexpr int kOwnHertz = 700;
constexpr int kPeerHertz = 1100;
constexpr std::uint16_t kPeerPort = 20000;

// Both texts are exactly 30 characters: the 16 bytes of an AES-128 key followed by 14 of salt, as
// SRTP's suites need. start_call reads exactly 30, and 30 bytes make 40 characters of base 64
// without padding.
constexpr std::string_view kOwnKey = "the telephone's key, with salt";
constexpr std::string_view kPeerKey = "the key and salt of a far peer";
// The same in base 64.
constexpr const char* kOwnKeyText = "dGhlIHRlbGVwaG9uZSdzIGtleSwgd2l0aCBzYWx0";
constexpr const char* kPeerKeyText = "dGhlIGtleSBhbmQgc2FsdCBvZiBhIGZhciBwZWVy";

struct Coding {
  const char* name;
  lab::Voice voice;
  int payload_type;
  const char* decoder;
  /// ffmpeg cannot encode G.729, and the telephone takes every codec of its profile.
  const char* encoder;

  // Meaningful only if is_secure() holds: with SRTP off it would still name the suite with the
  // 32-bit tag.
  [[nodiscard]] std::string suite() const {
    return voice.srtp == lab::Srtp::tag80 ? "AES_CM_128_HMAC_SHA1_80" : "AES_CM_128_HMAC_SHA1_32";
  }
  [[nodiscard]] bool is_secure() const { return voice.srtp != lab::Srtp::off; }
};

// Together the rows cover the three codecs, and no protection, the 80-bit tag and the 32-bit tag.
const Coding kCodings[] = {
    {"ulaw", {.codec = lab::Codec::g711_ulaw}, 0, "pcm_mulaw", "pcm_mulaw"},
    {"alaw80",
     {.codec = lab::Codec::g711_alaw, .srtp = lab::Srtp::tag80},
     8,
     "pcm_alaw",
     "pcm_alaw"},
    {"g729", {.codec = lab::Codec::g729a, .srtp = lab::Srtp::tag32}, 18, "g729", "pcm_mulaw"},
};

/// The lab's server sets the calls up; their far end is the machine behind the TAP device.
class RealPeer : public InteropTest {
 protected:
  void SetUp() override {
    InteropTest::SetUp();
    // A skip or failure in the base's SetUp only returns from that function, so it has to be asked
    // for here before the lab is used.
    if (IsSkipped() || HasFailure()) return;
    join_lab_lan();
    lab::Sound::tone(kOwnHertz, -20).write(file("mic.wav"));
    start(extension(201, {.mic = file("mic.wav"),
                          .earpiece = file("ear.wav"),
                          .arguments = {"--pcap", file("lan.pcap")}}));
    ASSERT_TRUE(lab.run_until([&] { return server_.has_registered("201"); }, 30s));
    order(lab::order::voice_values(20));
  }

  lab::Telephone& phone() { return *lab.telephones().front(); }
  std::string file(const std::string& name) { return lab.folder() / name; }

  // The lab runs on for 100 ms so that the order reaches the telephone before the next step.
  void order(const lab::Order& one) {
    server_.send(address_of(201), one);
    lab.run(100ms);
  }

  // The telephone's own key goes first, for what it sends, and the peer's second. Both are passed
  // even for a call without SRTP.
  void start_call(const lab::Voice& voice) {
    const auto key = [](std::string_view text) {
      return base::ByteReader(base::as_bytes(text)).array<30>();
    };
    order(lab::order::start_media(lab::Dialect::kp, voice, {kLanMachine, kPeerPort}, key(kOwnKey),
                                  key(kPeerKey)));
  }

  // ffmpeg learns the stream from an SDP file, as there is no signalling between it and the
  // telephone. It decrypts what the telephone sends, hence the telephone's key. It ends by itself
  // after one second of sound.
  Peer& record(const Coding& coding, const std::string& wav) {
    std::ofstream sdp(file("call.sdp"));
    sdp << "v=0\nc=IN IP4 192.168.100.1\nm=audio " << kPeerPort << " RTP/AVP "
        << coding.payload_type << '\n';
    if (coding.voice.codec == lab::Codec::g729a) sdp << "a=rtpmap:18 G729/8000/1\n";
    if (coding.is_secure())
      sdp << "a=crypto:1 " << coding.suite() << " inline:" << kOwnKeyText << '\n';
    // Closing writes out the buffered text before ffmpeg opens the file.
    sdp.close();
    return spawn(lan, std::string("ffmpeg -nostdin -v warning -protocol_whitelist file,rtp,udp "
                                  "-analyzeduration 1 -c:a ") +
                          coding.decoder + " -i " + file("call.sdp") + " -t 1 " + wav);
  }

  /// Packets of 25 ms: no whole number of the DSP's frames.
  Peer& speak(const Coding& coding) {
    const std::string protection =
        coding.is_secure()
            ? " -srtp_out_suite " + coding.suite() + " -srtp_out_params " + kPeerKeyText + " s"
            : " ";
    return spawn(lan,
                 "ffmpeg -nostdin -v warning -re -f lavfi -i sine=r=8000:samples_per_frame=200:f=" +
                     std::to_string(kPeerHertz) + " -t 1.2 -c:a " + coding.encoder + " -f rtp" +
                     protection + "rtp://192.168.100.21:9000");
  }

  /// A line for each packet of the telephone's that passes the filter.
  std::string dissect(const std::string& filter, const std::string& fields) {
    const std::string out = file("tshark.txt");
    // The parentheses keep an "||" in the given filter from letting in packets of other senders.
    // The ports are assigned to RTP and RTCP by hand, as the capture holds no signalling that
    // tshark could learn them from.
    EXPECT_TRUE(
        succeeds(lan, "tshark -n -r " + file("lan.pcap") +
                          " -d udp.port==9000,rtp -d udp.port==9001,rtcp"
                          " -o rtpevent.event_payload_type_value:101 -o udp.check_checksum:TRUE"
                          " -Y 'ip.src == 192.168.100.21 && !icmp && (" +
                          filter + ")' -T fields " + fields + " >" + out));
    std::ostringstream text;
    text << std::ifstream(out).rdbuf();
    return text.str();
  }

 private:
  lab::IpHost host_{lab.lan(), kServerAddress};
  // Declared after host_, which it uses. It runs no calls of its own, so the tests' media orders
  // are the only ones.
  lab::CallServer server_{host_, {.runs_calls = false}};
};

TEST_F(RealPeer, FfmpegAndTheTelephoneHearEachOtherWithEachCodecAndTagLength) {
  for (const Coding& coding : kCodings) {
    SCOPED_TRACE(coding.name);
    const std::string wav = file(std::string(coding.name) + ".wav");
    Peer& listener = record(coding, wav);
    ASSERT_TRUE(comes_to_listen(lan, kPeerPort));
    start_call(coding.voice);
    // One earpiece recording grows through all the codings. Its length now marks where this call's
    // part begins, so an earlier call's tone is not judged again.
    const lab::Time from = lab::Sound::read(file("ear.wav")).length();
    ASSERT_TRUE(ends_well(speak(coding)));
    ASSERT_TRUE(ends_well(listener));
    order(lab::order::stop_media());

    // Leaves out the first 300 ms and the last 100 ms of the second recorded, where the call may
    // still be settling.
    const lab::Sound decoded = lab::Sound::read(wav).between(300ms, 900ms);
    EXPECT_NEAR(decoded.frequency(), kOwnHertz, 2);
    EXPECT_NEAR(decoded.level(), -20, 3);

    // A busy machine may tear a gap into it, so the longest stretch is judged.
    const lab::Sound recording = lab::Sound::read(file("ear.wav"));
    const lab::Sound played = recording.between(from, recording.length());
    const std::vector<lab::Sound::Burst> bursts = played.bursts(-35);
    ASSERT_FALSE(bursts.empty());
    const auto longest = std::ranges::max(bursts, {}, &lab::Sound::Burst::length);
    EXPECT_GT(longest.length, 400ms);
    EXPECT_NEAR(played.between(longest.start, longest.end()).frequency(), kPeerHertz, 10);
  }
}

TEST_F(RealPeer, TsharkFindsVoiceEventsAndReportsWellFormed) {
  start_call({.rfc2833 = true});
  // As telephone events these are 5 and, for the hash key, 11; both are looked for below under
  // payload type 101.
  phone().dial("5#");
  lab.run(5s);
  order(lab::order::stop_media());
  phone().switch_off();

  EXPECT_EQ(dissect("_ws.malformed || _ws.expert.severity >= warning", "-e _ws.expert.message"),
            "");
  const std::string seen =
      dissect("rtp || rtcp", "-e rtp.p_type -e rtpevent.event_id -e rtcp.pt -e rtcp.sdes.text");
  // Fields are separated by tabs, and the line breaks at both ends demand a whole line. In order:
  // voice of type 0, the two key events, a sender report (200) with a description (202), and a
  // goodbye (203).
  for (const char* line : {"\n0\t\t\t\n", "\n101\t5\t\t\n", "\n101\t11\t\t\n",
                           "\n\t\t200,202\tORV77xx\n", "\n\t\t203\t\n"}) {
    EXPECT_THAT(seen, HasSubstr(line));
  }
}

}  // namespace
}  // namespace tests
