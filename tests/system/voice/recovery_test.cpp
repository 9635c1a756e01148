// A DSP that hangs is reloaded; one that stays dead resets the telephone.
#include "tests/support/voice.h"

namespace tests {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

using DspInACall = TwoVoices;

TEST_F(DspInACall, IsReloadedAndBothEndsHearAgainWithinTwoSeconds) {
  server.setup().voice = {.codec = lab::Codec::g711_alaw, .srtp = lab::Srtp::tag80};
  connect();
  const Span before = talk();
  const lab::Time hung = lab.now();
  caller().fault("dsp-hang");
  lab.run(3s);

  EXPECT_THAT(caller().shell("dsp_count"), HasSubstr("DSP RESTART COUNT = 1\n"));
  EXPECT_THAT(caller().shell("taskShow"), Not(testing::ContainsRegex("SUSPEND|\\+S")));
  EXPECT_THAT(caller().history().resets, IsEmpty());
  const Span meanwhile{hung + 500ms, hung + 900ms};
  const Span after{hung + 1500ms, hung + 2s};
  EXPECT_LT(callee_heard(meanwhile), kSilent);
  EXPECT_NEAR(callee_heard(after), callee_heard(before), 0.5);
  EXPECT_NEAR(caller_heard(after), caller_heard(before), 0.5);
}

TEST_F(DspInACall, AMutedMicrophoneStaysMutedThroughAReload) {
  connect();
  caller().press("HOLD");
  lab.run(500ms);
  caller().fault("dsp-hang");
  const Span throughout = listen(lab, 3s);

  EXPECT_GT(caller_heard({throughout.to - 1s, throughout.to}), kAudible);
  EXPECT_LT(callee_heard(throughout), kSilent);
}

using HungDsp = OneVoice;

TEST_F(HungDsp, IsReloadedWhenIdleAndRingsAgain) {
  phone().fault("dsp-hang");
  phone().dial("1");
  lab.run(2s);
  const Span ringing = listen_to(lab::order::ring(1), 500ms);

  EXPECT_THAT(phone().shell("dsp_count"), HasSubstr("DSP RESTART COUNT = 1\n"));
  EXPECT_GT(heard(ringing).level(), kAudible);
}

TEST_F(HungDsp, ACallThatBeginsDuringTheReloadIsHeardAfterIt) {
  far_end.echo();
  phone().fault("dsp-hang");
  phone().dial("1");
  listen_to(start_media(far_end), 2s);
  EXPECT_GT(heard(listen(lab, 500ms)).level_at(kVoiceHertz), kAudible);
}

TEST_F(HungDsp, ThatStaysDeadResetsTheTelephoneAfterTheTenthTry) {
  phone().fault("dsp-dead");
  const lab::Time began = lab.now();
  ASSERT_THAT(phone().shell("dsp_ready"), HasSubstr("Fail to download"));
  const lab::Time one_try = lab.now() - began;
  const lab::Time called = lab.now();
  server.send(address_of(201), start_media(far_end));

  const auto& resets = phone().history().resets;
  ASSERT_TRUE(lab.run_until([&] { return !resets.empty(); }, 60s));
  EXPECT_EQ(resets[0].value, "chip");
  EXPECT_NEAR(1.0 * (resets[0].at - called) / one_try, 10, 0.5) << one_try.count();
}

}  // namespace
}  // namespace tests
