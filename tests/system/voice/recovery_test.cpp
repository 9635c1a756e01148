// A DSP that hangs is reloaded; one that stays dead resets the telephone.
#include <map>
#include <sstream>
#include <string>

#include "tests/support/voice.h"

namespace tests {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

using DspInACall = TwoVoices;

/// Each task that the shell lists, and whether it is suspended.
std::map<std::string, bool> task_states(lab::Telephone& phone) {
  std::map<std::string, bool> states;
  std::istringstream lines(phone.shell("taskShow"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name;
    std::string id;
    std::string priority;
    std::string status;
    if (fields >> name >> id >> priority >> status && name != "NAME") {
      states[name] = status == "SUSPEND" || status.ends_with("+S");
    }
  }
  return states;
}

TEST_F(DspInACall, IsReloadedWhileTheVoiceTasksWaitAndOnlyTheReaderMeetsTheNewDsp) {
  connect();
  talk();
  caller().fault("dsp-hang");
  // The reload runs above the shell, which sees only its waits: for the DSP's first indications,
  // and for the channels to settle.
  std::vector<std::map<std::string, bool>> during;
  std::map<std::string, bool> after;
  for (const lab::Time end = lab.now() + 5s; lab.now() < end && after.empty();) {
    std::map<std::string, bool> states = task_states(caller());
    if (states.contains("DSP_RESET")) {
      during.push_back(std::move(states));
    } else if (!during.empty()) {
      after = std::move(states);
    }
  }
  ASSERT_GE(during.size(), 2);
  ASSERT_FALSE(after.empty());
  const char* const stopped[] = {"tMVX_TM", "tMVX_MAIN", "tMVX_RTPT",
                                 "tRTPRX0", "rtcp0",     "tMVX_TONE"};
  const char* const going_on[] = {"tMVX_DSPR", "tMVX_KPTX", "tMVX_KPRX"};
  for (const auto& states : during) {
    for (const char* name : stopped) {
      ASSERT_TRUE(states.contains(name)) << name;
      EXPECT_TRUE(states.at(name)) << name << " runs during the reload";
    }
    for (const char* name : going_on) {
      ASSERT_TRUE(states.contains(name)) << name;
      EXPECT_FALSE(states.at(name)) << name << " is suspended during the reload";
    }
  }
  for (const auto& [name, suspended] : after) EXPECT_FALSE(suspended) << name;

  const Span reloaded = talk();
  EXPECT_GT(callee_heard(reloaded), kAudible);
  EXPECT_GT(caller_heard(reloaded), kAudible);
}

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

// The reload closes both channels and opens them again with the coding and packet time of the call,
// not those of the configuration, so the far end goes on getting the call's packets.
TEST_F(DspInACall, KeepsTheCallsCodingAndPacketTimeThroughAReload) {
  server.setup().voice = {.codec = lab::Codec::g729a, .packet_ms = 30};
  connect();
  talk();
  caller().fault("dsp-hang");
  lab.run(3s);
  const lab::Capture capture(lab.lan());
  lab.run(600ms);

  EXPECT_THAT(caller().shell("dsp_count"), HasSubstr("DSP RESTART COUNT = 1\n"));
  const std::vector<MediaPacket> sent = sent_by(capture, 201, {address_of(202), 9000});
  EXPECT_NEAR(sent.size(), 20, 1);
  for (const MediaPacket& packet : sent) {
    EXPECT_EQ(packet.payload_type(), 18);
    EXPECT_EQ(packet.bytes.size(), 12 + 30) << "30 ms of G.729";
  }
}

// The new DSP is sent nothing that it refuses: each channel is closed only after it was opened.
TEST_F(DspInACall, TheNewDspRefusesNothingThatTheReloadSends) {
  connect();
  talk();
  caller().shell(R"(dbgcmd "set sys spylevel 3")");
  caller().history().console.clear();
  caller().fault("dsp-hang");
  lab.run(3s);

  EXPECT_THAT(caller().shell("dsp_count"), HasSubstr("DSP RESTART COUNT = 1\n"));
  EXPECT_THAT(caller().console(), Not(HasSubstr("error_indication")));
  EXPECT_EQ(caller().complaints(), "");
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

// The reload puts the call back on the device that was in use when it began: the speaker taken
// with the handset still lifted stays the speaker.
TEST_F(DspInACall, KeepsTheCallOnTheSpeakerTakenWithTheHandsetLifted) {
  connect();
  caller().press("SPEAKER");
  lab.run(500ms);
  ASSERT_THAT(caller().shell("app_get_dsp_mode 0"), HasSubstr("value = 0 = 0x0"));
  caller().fault("dsp-hang");
  lab.run(3s);

  EXPECT_THAT(caller().shell("dsp_count"), HasSubstr("DSP RESTART COUNT = 1\n"));
  EXPECT_THAT(caller().shell("app_get_dsp_mode 0"), HasSubstr("value = 0 = 0x0"));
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

// With no call, the reload sets up channel 0's audio path again for the device that was in use: the
// handset when it is lifted, else the speaker, each with its own gains.
TEST_F(HungDsp, IsReloadedWhenIdleOntoTheHandsetOrTheSpeakerThatWasInUse) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  phone().shell("set_hs_tx_dg 6");
  phone().shell("set_hf_tx_dg 3");
  const struct {
    bool lifted;
    const char* device;
    const char* gain;
  } cases[] = {
      {false, "value = 0 = 0x0", "TX_DIGITAL_GAIN     = 3"},
      {true, "value = 1 = 0x1", "TX_DIGITAL_GAIN     = 6"},
  };
  for (const auto& [lifted, device, gain] : cases) {
    if (lifted) phone().lift();
    lab.run(500ms);
    phone().shell("dsp_restart");
    lab.run(1500ms);
    EXPECT_THAT(phone().shell("app_get_dsp_mode 0"), HasSubstr(device)) << lifted;
    phone().history().console.clear();
    phone().shell(R"(dbgcmd "dsp show gain")");
    lab.run(100ms);
    EXPECT_THAT(phone().console(), HasSubstr(gain)) << lifted;
  }
  EXPECT_THAT(phone().shell("dsp_count"), HasSubstr("DSP RESTART COUNT = 2\n"));
}

// A command that finds the FIFO still full after its 102 tries is traced as a failure of that
// channel and code, which the console shows at level 3 and above, answers 255, and starts the
// reload.
TEST_F(HungDsp, ACommandThatIsNotTakenIsTracedAsAFailureAndStartsTheReload) {
  const std::string failure = "DSPAPI:TCID(1) can't write signal MSG(timeout, msg=8)";
  for (const auto& [level, shown] : {std::pair{3, true}, {4, false}}) {
    phone().shell("dbgcmd \"set sys spylevel " + std::to_string(level) + "\"");
    phone().history().console.clear();
    phone().fault("dsp-hang");
    lab.run(20ms);
    // The first is written into the empty FIFO, where it stays.
    EXPECT_THAT(phone().shell("dsp_status_request 0"), HasSubstr("value = 0 = 0x0")) << level;
    EXPECT_THAT(phone().shell("dsp_status_request 1"), HasSubstr("value = 255 = 0xff")) << level;
    lab.run(1500ms);
    EXPECT_EQ(phone().console().find(failure) != std::string::npos, shown) << level;
    EXPECT_THAT(phone().shell("dsp_count"),
                HasSubstr("DSP RESTART COUNT = " + std::to_string(level - 2) + "\n"));
  }
}

// What the peer sent while the DSP was being reloaded would only be heard late: it is dropped, and
// what the peer sends afterwards is heard.
TEST_F(HungDsp, WhatThePeerSentDuringAReloadIsNotHeardAfterIt) {
  far_end.echo();
  server.send(address_of(201), start_media(far_end));
  lab.run(1s);
  far_end.on_rtp = nullptr;
  const std::vector<MediaPacket> voice(far_end.rtp.end() - 40, far_end.rtp.end());
  phone().fault("dsp-hang");
  lab.run(200ms);
  for (const MediaPacket& packet : voice) {
    far_end.send_rtp(packet.bytes);
    lab.run(20ms);
  }
  const Span after_the_reload = listen(lab, 1500ms);
  far_end.echo();
  lab.run(500ms);
  const Span echoed_again = listen(lab, 500ms);

  EXPECT_THAT(phone().shell("dsp_count"), HasSubstr("DSP RESTART COUNT = 1\n"));
  EXPECT_LT(heard(after_the_reload).level_at(kVoiceHertz), kSilent);
  EXPECT_GT(heard(echoed_again).level_at(kVoiceHertz), kAudible);
}

// A reload runs in a task of its own, above every voice task, and a second request while it runs
// starts nothing and answers -1; once it has ended the next request starts another.
TEST_F(HungDsp, OneReloadRunsAtATimeInItsOwnTaskAtPriorityOne) {
  for (int run = 1; run <= 2; ++run) {
    phone().history().console.clear();
    EXPECT_THAT(phone().shell("dsp_restart"), HasSubstr("value = 0 = 0x0")) << run;
    const std::string tasks = phone().shell("taskShow");
    EXPECT_THAT(tasks, testing::ContainsRegex("DSP_RESET +[0-9a-f]+ +1 +DELAY")) << run;
    EXPECT_THAT(phone().shell("dsp_restart"), HasSubstr("value = -1 = 0xffffffff")) << run;
    EXPECT_THAT(phone().console(), Not(HasSubstr("Can not create dsp reset task"))) << run;
    lab.run(1500ms);
    EXPECT_THAT(phone().shell("taskShow"), Not(HasSubstr("DSP_RESET"))) << run;
    EXPECT_THAT(phone().shell("dsp_count"),
                HasSubstr("DSP RESTART COUNT = " + std::to_string(run) + "\n"));
  }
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
