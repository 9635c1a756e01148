// The tone task's rings: a ring that comes while one sounds and the handset is lifted is
// refused, unless it is the second ring of a call that waits.
#include <gmock/gmock.h>

#include <string>

#include "host/program/events.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/task.h"
#include "tests/pform/dsp/command_log.h"

namespace orv {
namespace {

constexpr std::uint16_t kToneOn = 10;

class RingTask : public CommandLog, host::Events {
 protected:
  RingTask() { host::report_events_to(this); }
  ~RingTask() override { host::report_events_to(nullptr); }

  /// Runs `body` with the tone task and both channels open.
  void with_task(const std::function<void()>& body) {
    with_fifos([&] {
      mvxCreate();
      dsptone_task_create();
      for (const int channel : {0, 1}) app_set_dsp_status(channel, ChannelState::IDLE);
      body();
      for (const int channel : {0, 1}) kp_ring_off(channel);
      port::taskDelay(5);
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

}  // namespace
}  // namespace orv
