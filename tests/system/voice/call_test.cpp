// Calls between two telephones: what goes into one microphone comes out of the other earpiece.
#include <tuple>

#include "tests/support/voice.h"

namespace tests {
namespace {

using lab::Codec;
using lab::Srtp;
using testing::Each;
using testing::Field;
using testing::HasSubstr;
using testing::Not;
using testing::Property;
using testing::SizeIs;

// The fixed part of an RTP header, without contributing sources or an extension. A G.711 packet of
// 20 ms with an 80-bit tag is thus expected to take 12 + 160 + 10 = 182 bytes.
constexpr std::size_t kRtpHeaderSize = 12;

// The payload size must agree with the codec and the packet time: G.711 yields 8 bytes for each
// millisecond, so 30 ms make 240, and G.729 yields 10 bytes for each 10 ms, so 20 ms make 20. The
// payload types are the static RTP numbers of these codecs.
struct Coding {
  const char* name;
  Codec codec;
  int packet_ms;
  unsigned payload_type;
  std::size_t payload_size;
};

class EveryCoding : public TwoVoices,
                    public testing::WithParamInterface<std::tuple<lab::Dialect, Coding>> {
 protected:
  EveryCoding() : TwoVoices(std::get<lab::Dialect>(GetParam())) {}

  // Expects the packets that one end sent during one second of talk: 50 at 20 ms, 33 at 30 ms,
  // give or take one at the edges. The count also keeps the two checks below it from passing on an
  // empty list, which Each() accepts.
  void expect_stream(const std::vector<MediaPacket>& packets, std::size_t tag_size) const {
    const std::size_t size = kRtpHeaderSize + coding.payload_size + tag_size;
    EXPECT_NEAR(packets.size(), 1000 / coding.packet_ms, 1);
    EXPECT_THAT(packets, Each(Property(&MediaPacket::payload_type, coding.payload_type)));
    EXPECT_THAT(packets, Each(Field(&MediaPacket::bytes, SizeIs(size))));
  }

  const Coding coding = std::get<Coding>(GetParam());
};

// Runs three calls in a row on the same telephones, so that each must take up its own protection
// and drop that of the call before. The packets are checked while each call stands; the sound is
// looked up afterwards by the spans that talk() returned.
TEST_P(EveryCoding, EachEndHearsTheOtherWithAndWithoutSrtp) {
  std::vector<Span> calls;
  // The tag sizes are in bytes: 80 bits are 10 and 32 bits are 4. Only the first pair names its
  // type, since the others take theirs from it.
  for (const auto& [srtp, tag_size] :
       {std::pair{Srtp::tag80, 10}, {Srtp::off, 0}, {Srtp::tag32, 4}}) {
    SCOPED_TRACE(tag_size);
    // Set before connect(), so that the call is made with these values.
    server.setup().voice = {.codec = coding.codec, .packet_ms = coding.packet_ms, .srtp = srtp};
    connect();
    // The capture starts only after this pause, so that packets from the start of the call don't
    // upset the count for one second.
    lab.run(300ms);
    const lab::Capture capture(lab.lan());
    calls.push_back(talk());
    expect_stream(sent_by(capture, 201, {address_of(202), 9000}), tag_size);
    expect_stream(sent_by(capture, 202, {address_of(201), 9000}), tag_size);
    hang_up();
  }
  // A fresh capture, since one begun before the hang-up would still hold packets of the last call.
  const lab::Capture capture(lab.lan());
  const Span afterwards = talk();

  for (const Span call : calls) {
    EXPECT_GT(callee_heard(call), kAudible) << "at " << call.from.count();
    EXPECT_GT(caller_heard(call), kAudible) << "at " << call.from.count();
    // Loudness alone could be noise; the pitch shows that it is the caller's tone that arrives.
    EXPECT_NEAR(callee_ears.heard(callee(), call).frequency(), kCallerHertz, 2);
  }
  EXPECT_LT(callee_heard(afterwards), kSilent);
  EXPECT_THAT(sent_by(capture, 201, {address_of(202), 9000}), SizeIs(0));
}

INSTANTIATE_TEST_SUITE_P(
    Call, EveryCoding,
    testing::Combine(kDialects, testing::Values(Coding{"MuLaw", Codec::g711_ulaw, 20, 0, 160},
                                                Coding{"ALaw", Codec::g711_alaw, 30, 8, 240},
                                                Coding{"G729", Codec::g729a, 20, 18, 20})),
    [](const auto& test) {
      // Gives names such as KPMuLaw and HXRG729, as GoogleTest wants them unique and without
      // punctuation.
      const bool kp = std::get<lab::Dialect>(test.param) == lab::Dialect::kp;
      return std::string(kp ? "KP" : "HXR") + std::get<Coding>(test.param).name;
    });

using Call = TwoVoices;

TEST_F(Call, MuteSilencesOneWayOnTheHandsetAndHandsFree) {
  connect();
  std::vector<std::pair<Span, Span>> muted_and_open;
  for (const bool hands_free : {false, true}) {
    if (hands_free) {
      // The speaker is switched on before the handset goes down, so that the call goes on
      // hands-free.
      caller().press("SPEAKER");
      caller().hang_up();
    }
    // During a call this key works as a toggle: the first press mutes the microphone, the second
    // opens it again, which leaves the next round to start unmuted.
    caller().press("HOLD");
    const Span muted = talk();
    caller().press("HOLD");
    muted_and_open.emplace_back(muted, talk());
  }

  for (const auto& [muted, open] : muted_and_open) {
    EXPECT_LT(callee_heard(muted), kSilent);
    EXPECT_GT(caller_heard(muted), kAudible);
    EXPECT_GT(callee_heard(open), kAudible);
  }
}

TEST_F(Call, VolumeKeysChangeTheLevelByTheStepsOfTheGainTable) {
  connect();
  const Span usual = talk();
  callee().press("VOL+");
  const Span louder = talk();
  // Three steps down from one step above the usual level end two steps below it, hence the -6 dB
  // expected below.
  for (int step = 0; step < 3; ++step) {
    callee().press("VOL-");
    lab.run(500ms);
  }
  const Span quieter = talk();

  // Around the usual step, the lab server's gain table goes in steps of 3 dB.
  EXPECT_NEAR(callee_heard(louder) - callee_heard(usual), 3, 0.3);
  EXPECT_NEAR(callee_heard(quieter) - callee_heard(usual), -6, 0.3);
  // The keys were pressed at the callee, so what the caller hears must stay as it was.
  EXPECT_NEAR(caller_heard(quieter), caller_heard(usual), 0.1);
}

TEST_F(Call, NoKeyReachesTheConsole) {
  server.setup().voice.srtp = Srtp::tag80;
  connect();
  hang_up();

  // Makes sure that the protected call did print something, or the absence of keys below would
  // prove nothing.
  ASSERT_THAT(caller().console(), HasSubstr("SRTP Start"));
  std::string printed;
  for (const char c : caller().console()) {
    // Separators and case are taken out so that a key dumped as "0A:FF, 01 20" is still found as
    // "0aff0120".
    if (c != ' ' && c != ':' && c != ',') printed += base::to_lower(c);
  }
  EXPECT_THAT(printed, Not(HasSubstr("prqk7")));
  for (const char* number : {"201", "202"}) {
    const lab::SrtpKey& key = server.exchange().srtp_key(number);
    const auto hex = base::FixedText<8>::format("%02x%02x%02x%02x", key[0], key[1], key[2], key[3]);
    EXPECT_THAT(printed, Not(HasSubstr(hex.c_str())));
    // The raw bytes are sought in the untouched console, as the folding above could have altered
    // them.
    EXPECT_THAT(caller().console(), Not(HasSubstr(base::as_text(key).substr(0, 4))));
  }
}

// The end of a protected call frees both of its sessions, and says that each went.
TEST_F(Call, AProtectedCallFreesBothSessionsWhenItEnds) {
  server.setup().voice.srtp = Srtp::tag80;
  connect();
  ASSERT_THAT(caller().console(), HasSubstr("SRTP Start"));
  // Nothing may be freed while the call stands, so the lines found after the hang-up belong to its
  // end.
  EXPECT_THAT(caller().console(), Not(HasSubstr("srtp_dealloc")));
  hang_up();

  // The spelling is the telephone's own and has to match what it prints.
  EXPECT_THAT(caller().console(), HasSubstr("srtp_dealloc tx sucess\n"));
  EXPECT_THAT(caller().console(), HasSubstr("srtp_dealloc rx sucess\n"));
  EXPECT_THAT(caller().console(), Not(HasSubstr("- status:")));
}

TEST_F(Call, TheDspRefusesNoCommandFromSetUpThroughEachPathAndAReloadToHangUp) {
  // The DSP's error indications are traced at level 3.
  for (lab::Telephone* phone : {&caller(), &callee()}) {
    phone->shell(R"(dbgcmd "set sys spylevel 3")");
  }
  const auto switches = [&](std::initializer_list<std::uint8_t> which) {
    server.send(address_of(201), lab::order::switches(which));
    lab.run(300ms);
  };
  connect();
  const Span handset = talk();
  caller().press("SPEAKER");  // The handset is still lifted: common listen.
  caller().press("VOL+");
  caller().hang_up();
  const Span hands_free = talk();
  caller().press("HOLD");
  caller().press("VOL-");
  caller().press("HOLD");
  switches({lab::order::kMicOff});
  switches({lab::order::kMicOn});
  switches({lab::order::kHeadsetOn});
  const Span headset = talk();
  switches({lab::order::kHeadsetOff});
  caller().lift();
  // Each telephone's DSP is hung once, the caller's first, with 3 s to come back before the next
  // talk. Both restart counts must therefore be exactly 1.
  caller().fault("dsp-hang");
  lab.run(3s);
  const Span reloaded = talk();
  callee().fault("dsp-hang");
  lab.run(3s);
  const Span both_reloaded = talk();
  hang_up();

  for (lab::Telephone* phone : {&caller(), &callee()}) {
    EXPECT_THAT(phone->shell("dsp_count"), HasSubstr("DSP RESTART COUNT = 1\n"));
    EXPECT_THAT(phone->console(), Not(HasSubstr("error_indication")));
    EXPECT_EQ(phone->complaints(), "");
  }
  for (const Span span : {handset, hands_free, headset, reloaded, both_reloaded}) {
    EXPECT_GT(callee_heard(span), kAudible) << span.from.count();
    EXPECT_GT(caller_heard(span), kAudible) << span.from.count();
  }
}

// The server may silence the microphone of a hands-free call, and only of one, until it orders the
// microphone on again.
TEST_F(Call, TheServerSilencesTheMicrophoneOfAHandsFreeCallOnly) {
  const auto switches = [&](std::initializer_list<std::uint8_t> which) {
    server.send(address_of(201), lab::order::switches(which));
    lab.run(300ms);
  };
  connect();
  switches({lab::order::kMicOff});
  // The order just sent has no effect on the handset, nor is it kept for later: the hands-free
  // talk below is audible too, until the order is sent again.
  const Span handset = talk();
  caller().press("SPEAKER");
  caller().hang_up();
  const Span hands_free = talk();
  switches({lab::order::kMicOff});
  const Span silenced = talk();
  switches({lab::order::kMicOn});
  const Span again = talk();
  hang_up();

  EXPECT_GT(callee_heard(handset), kAudible);
  EXPECT_GT(callee_heard(hands_free), kAudible);
  EXPECT_LT(callee_heard(silenced), kSilent);
  EXPECT_GT(callee_heard(again), kAudible);
  EXPECT_GT(caller_heard(silenced), kAudible) << "the loudspeaker still plays";
}

// Shows that at this trace level an error indication does reach the console, without which its
// absence in the test above would mean little.
TEST_F(Call, AnErrorIndicationIsTraced) {
  caller().shell(R"(dbgcmd "set sys spylevel 3")");
  caller().shell("make_dsp_error 0");
  lab.run(100ms);
  EXPECT_THAT(caller().console(), HasSubstr("Rx='error_indication. cause=0, errnum=1'"));
}

class OwnWrapKey : public TwoVoices {
 protected:
  // Only the caller gets this key; the callee starts without it.
  OwnWrapKey() { caller_setup.settings["SRTP_WRAP_KEY"] = "site-key"; }
};

TEST_F(OwnWrapKey, OnlyATelephoneWithTheServersKeyCanUnwrapItsSrtpKeys) {
  server.setup().voice = {.srtp = Srtp::tag80, .wrap_key = "site-key"};
  connect();
  const Span mismatched = talk();
  hang_up();
  // Given to the running telephone between two calls; the next call already works with it.
  callee().shell("sys_setenv \"SRTP_WRAP_KEY\", \"site-key\"");
  connect();
  const Span matched = talk();

  // One telephone without the key is enough to silence both directions.
  EXPECT_LT(caller_heard(mismatched), kSilent);
  EXPECT_LT(callee_heard(mismatched), kSilent);
  EXPECT_GT(caller_heard(matched), kAudible);
  EXPECT_GT(callee_heard(matched), kAudible);
}

}  // namespace
}  // namespace tests
