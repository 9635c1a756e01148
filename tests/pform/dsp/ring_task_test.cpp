// The tone task's rings: a ring that comes while one sounds and the handset is lifted is
// refused, unless it is the second ring of a call that waits.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "host/program/events.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/task.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/support/new_program.h"

namespace orv {
namespace {

using testing::ElementsAre;

constexpr std::uint16_t kToneOn = 10;

class RingTask : public CommandLog, host::Events {
 protected:
  RingTask() { host::report_events_to(this); }
  ~RingTask() override { host::report_events_to(nullptr); }

  /// Runs `body` with the tone task and both channels open, in a program of its own: the task and
  /// its queue are made once for the life of the program.
  void with_task(const std::function<void()>& body) {
    tests::in_a_new_program([&] {
      with_fifos([&] {
        mvxCreate();
        dsptone_task_create();
        for (const int channel : {0, 1}) app_set_dsp_status(channel, ChannelState::IDLE);
        body();
        for (const int channel : {0, 1}) kp_ring_off(channel);
        port::taskDelay(5);
      });
    });
  }

  /// The channel words of the tone programs that the last request sent.
  std::vector<std::uint16_t> rings_sent() {
    port::taskDelay(5);
    std::vector<std::uint16_t> channels;
    for (const Command& command : taken()) {
      if (command.code == kToneOn) channels.push_back(command.channel_word);
    }
    return channels;
  }

  std::string printed() { return std::exchange(printed_, {}); }

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
};

TEST_F(RingTask, ARingWhileOneSoundsIsRefusedWithTheHandsetLiftedUnlessItIsTheSecondRing) {
  with_task([&] {
    main_mcb.mcb_hook_off = false;
    kp_ring_on(0, 0, 0);
    EXPECT_THAT(rings_sent(), testing::Contains(0x0801));
    kp_ring_on(0, 1, 0);
    EXPECT_THAT(rings_sent(), testing::Contains(0x0801)) << "the handset is down";

    main_mcb.mcb_hook_off = true;
    printed();
    kp_ring_on(0, 1, 0);
    EXPECT_THAT(rings_sent(), testing::IsEmpty());
    EXPECT_THAT(printed(),
                testing::HasSubstr("Hook Off state: Ring is currently being generated!!!\n"));

    // The second ring of a waiting call plays on channel 1, the handset lifted or not.
    kp_ring_on(1, 2, 0);
    EXPECT_THAT(rings_sent(), testing::Contains(0x0802));
    kp_ring_on(1, 2, 0);
    EXPECT_THAT(rings_sent(), testing::Contains(0x0802));
    EXPECT_THAT(printed(), testing::Not(testing::HasSubstr("Hook Off state")));
  });
}

// A ring turns the speaker of its channel up to step 15, through the headset's path when that is in
// use. Its end puts back the step from before the first ring: through the speaker's path when the
// speaker is in use, else only as the step that the speaker will take.
TEST_F(RingTask, ARingIsLoudestAndItsEndPutsBackTheStepFromBeforeTheFirstRing) {
  with_task([&] {
    main_mcb.mcb_hook_off = false;
    for (const bool headset : {false, true}) {
      for (const bool speaker : {false, true}) {
        for (const int channel : {0, 1}) {
          const std::string what = std::string(headset ? "headset" : "handset") +
                                   (speaker ? ", speaker" : "") + ", channel " +
                                   std::to_string(channel);
          main_mcb.mcb_headset = headset;
          dsp_analog_codec_config(0, speaker ? 0x4404 : 0x1101, 0);
          channel_record(channel).spk_rx_vol = 5;
          printed();
          kp_ring_on(channel, 0, 0);
          rings_sent();
          EXPECT_GT(channel_record(channel).spk_rx_vol, 5) << what;
          if (!headset) {
            EXPECT_EQ(channel_record(channel).spk_rx_vol, 15) << what;
          }
          const std::string ring_on =
              "KPEVENT_RING_ON_TYPE, dsp_volume_control...tcid = " + std::to_string(channel) + "\n";
          EXPECT_EQ(printed().find(ring_on) != std::string::npos, !headset) << what;
          // Another ring while one sounds saves nothing.
          kp_ring_on(channel, 1, 0);
          rings_sent();

          const bool restores_path = useSpeaker == 1;
          printed();
          kp_ring_off(channel);
          rings_sent();
          EXPECT_EQ(channel_record(channel).spk_rx_vol, 5) << what;
          const std::string ended = printed();
          EXPECT_THAT(ended, testing::HasSubstr("useSpeaker = " + std::to_string(useSpeaker) +
                                                ", save_volume_level = 5\n"))
              << what;
          EXPECT_EQ(ended.find("hook_status = 0, spk = ") != std::string::npos, restores_path)
              << what;
          kp_ring_off(channel);
          EXPECT_THAT(printed(), testing::Not(testing::HasSubstr("save_volume_level")))
              << what << ": no ring sounds";
        }
      }
    }
  });
}

// Beeps and key clicks play on channel 1, whichever channel asks, at the steps of channel 0: a beep
// first ends what channel 1 plays, and a click ends when its key is let go. Channel 0 is left
// alone.
TEST_F(RingTask, BeepsAndClicksPlayOnChannel1AtTheStepsOfChannel0) {
  constexpr std::uint16_t kToneOff = 9;
  with_task([&] {
    channel_record(0).off_ring_vol = 3;
    channel_record(0).key_vol = 5;
    channel_record(1).off_ring_vol = 6;
    channel_record(1).key_vol = 1;
    for (const int channel : {0, 1}) {
      taken();
      kp_beep_on(channel, 2);
      port::taskDelay(5);
      std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 2U) << channel;
      EXPECT_EQ(sent[0], (Command{10, 0x0802, kToneOff, {0x1001}})) << channel;
      EXPECT_EQ(sent[1].code, kToneOn) << channel;
      EXPECT_EQ(sent[1].channel_word, 0x0802) << channel;
      EXPECT_EQ(sent[1].payload.at(4), 1304) << "the beep level of step 3";

      kp_tone_dtmf(channel, true);
      port::taskDelay(5);
      sent = taken();
      ASSERT_EQ(sent.size(), 1U) << channel;
      EXPECT_EQ(sent[0].code, kToneOn) << channel;
      EXPECT_EQ(sent[0].channel_word, 0x0802) << channel;
      EXPECT_EQ(sent[0].payload.at(4), 2067) << "the click level of step 5";

      kp_tone_dtmf(channel, false);
      port::taskDelay(5);
      EXPECT_THAT(taken(), ElementsAre(Command{10, 0x0802, kToneOff, {0x1001}})) << channel;
    }
  });
}

// At most thirty requests wait for the tone task; the next is dropped, and the console says so.
TEST_F(RingTask, ThirtyRequestsMayWaitAndTheNextIsDropped) {
  with_task([&] {
    taken();
    printed();
    const std::function<void()> burst = [] {
      for (int request = 0; request < 31; ++request) kp_beep_on(0, 1);
    };
    port::taskSpawn(
        "burst", 1, 0x10000,
        [](std::uintptr_t body) { (*reinterpret_cast<const std::function<void()>*>(body))(); },
        reinterpret_cast<std::uintptr_t>(&burst));
    EXPECT_THAT(rings_sent(), testing::ElementsAreArray(std::vector<std::uint16_t>(30, 0x0802)));
    EXPECT_EQ(printed(), "[dsptone_event_report]Queue error(rc=0, count=30)\n");
  });
}

}  // namespace
}  // namespace orv
