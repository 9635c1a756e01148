// What no order from outside can bring about in the voice engine.
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/channel/address_text.h"
#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/application/dsp/rtp/srtp_sessions.h"
#include "pform/application/dsp/tone/tone_tables.h"
#include "pform/application/signalling/kp_mcb.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

TEST(VoiceSession, DoesNotStartWhenItsSrtpSessionsCannotBeCreated) {
  tests::in_task([] {
    // The library has not been started, so it refuses every session.
    kp_mcb.srtp_on = true;
    rtp_start_action_api(3, 20, {{}, 9000}, {{10, 0, 0, 9}, 9000});

    EXPECT_FALSE(main_mcb.mcb_rtp_run);
    EXPECT_FALSE(get_rtp_status());
    EXPECT_EQ(main_mcb.channels[0].state, ChannelState::CLOSE);

    const std::array<std::uint8_t, 16> packet{0x80};
    SrtpBuffer<16> buffer;
    EXPECT_TRUE(protect_packet(packet, buffer).packet.empty());
  });
}

TEST(ToneLevels, FollowTheDecibelScaleAndStopAtItsEnds) {
  const std::pair<int, int> cases[] = {{-9999, 2}, {-800, 2},   {-120, 5827}, {-116, 5827},
                                       {0, 23197}, {30, 32767}, {9999, 32767}};
  for (const auto& [tenths, level] : cases) EXPECT_EQ(dimp_tdb_to_pf16(tenths), level) << tenths;
}

TEST(TypedAddress, NeedsFourNumbersOfWhichTheLastIsNotZero) {
  EXPECT_EQ(IPisValid("1.2.3.4"), 1);
  EXPECT_EQ(check_ip_format("192*168*0*10"), 1);
  for (const char* text : {"", "10.0.0.0", "1.2.3", "1.2.3.a", "1.2.3.256", "1..2.3", "1*2*3*4"}) {
    EXPECT_EQ(IPisValid(text), 0) << text;
  }
}

}  // namespace
}  // namespace orv
