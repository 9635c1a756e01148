// The states of a voice channel: which requests each state takes, and what the trace says of each.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/task.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/support/console_listener.h"
#include "tests/support/trace_lines.h"

namespace orv {
namespace {

using enum ChannelState;
using testing::ElementsAreArray;

/// The key "DSPAPI" shown from a level that the test chooses.
class ChannelStates : public CommandLog {
 protected:
  ~ChannelStates() override {
    main_mcb.mcb_spy_dspapi = key_;
    gw_config_record.spy_level = 0;
  }

  void with_trace(const std::function<void()>& body) {
    with_fifos([&] {
      mvxCreate();
      gw_config_record.spy_level = 0;
      main_mcb.mcb_spy_dspapi = kv_spy_table_add_entry("DSPAPI", SPY_MINOR);
      body();
      XspyRestoreLevels();
    });
  }

  /// The text of each line traced since the last call, without its time.
  std::vector<std::string> traced() {
    port::taskDelay(1);
    return tests::trace_lines(console_.take());
  }

 private:
  tests::Console console_;
  SpyKey key_ = main_mcb.mcb_spy_dspapi;
};

// CLOSE goes to IDLE; IDLE or VOICE to DTMF; IDLE or DTMF to VOICE; DTMF or VOICE to IDLE; any open
// state to CLOSE, going to IDLE first. Each change is traced at level 2; every other request is
// refused with the state's name at level 3, and sends nothing.
TEST_F(ChannelStates, EachStateTakesItsOwnRequestsAndRefusesTheOthersByName) {
  with_trace([&] {
    XspySetLevel(main_mcb.mcb_spy_dspapi, SPY_EVENT);
    struct Request {
      const char* name;
      std::function<int(int)> make;
    };
    const Request open{"open", [](int channel) { return app_open_channel(channel, 3, 20); }};
    const Request dtmf{"dtmf", app_dtmf_mode};
    const Request voice{"voice", [](int channel) { return app_voice_mode(channel, false); }};
    const Request idle{"idle", app_idle_mode};
    const Request close{"close", app_close_channel};
    const std::vector<std::string> voice_mode{"DSP(%d): VOICE Mode", "HS - Active NLP",
                                              "HS - Active AER", "HS - Active AGC(Fixed)"};
    const char* const names[] = {"CLOSE", "IDLE", "DTMF", "VOICE"};
    const struct {
      ChannelState from;
      const Request& request;
      bool accepted;
      ChannelState to;
      std::vector<std::string> trace;
    } cases[] = {
        {CLOSE, open, true, IDLE, {"DSP(%d): Open Channel"}},
        {IDLE, open, false, IDLE, {"DSP(%d): Invalid Command( IDLE -> IDLE )"}},
        {DTMF, open, false, DTMF, {"DSP(%d): Invalid Command( DTMF -> IDLE )"}},
        {VOICE, open, false, VOICE, {"DSP(%d): Invalid Command( VOICE -> IDLE )"}},
        {CLOSE, dtmf, false, CLOSE, {"DSP(%d): Invalid Command( CLOSE -> DTMF )"}},
        {IDLE, dtmf, true, DTMF, {"DSP(%d): DTMF Mode"}},
        {DTMF, dtmf, false, DTMF, {"DSP(%d): Invalid Command( DTMF -> DTMF )"}},
        {VOICE, dtmf, true, DTMF, {"DSP(%d): DTMF Mode"}},
        {CLOSE, voice, false, CLOSE, {"DSP(%d): Invalid Command( CLOSE -> VOICE )"}},
        {IDLE, voice, true, VOICE, voice_mode},
        {DTMF, voice, true, VOICE, voice_mode},
        {VOICE, voice, false, VOICE, {"DSP(%d): Invalid Command( VOICE -> VOICE )"}},
        {CLOSE, idle, false, CLOSE, {"DSP(%d): Invalid Command( CLOSE -> IDLE )"}},
        {IDLE, idle, false, IDLE, {"DSP(%d): Invalid Command( IDLE -> IDLE )"}},
        {DTMF, idle, true, IDLE, {"DSP(%d): Idle Mode"}},
        {VOICE, idle, true, IDLE, {"DSP(%d): Idle Mode"}},
        {CLOSE, close, false, CLOSE, {"DSP(%d): Invalid Command( CLOSE -> CLOSE )"}},
        {IDLE,
         close,
         true,
         CLOSE,
         {"DSP(%d): Invalid Command( IDLE -> IDLE )", "DSP(%d): Close Mode"}},
        {DTMF, close, true, CLOSE, {"DSP(%d): Idle Mode", "DSP(%d): Close Mode"}},
        {VOICE, close, true, CLOSE, {"DSP(%d): Idle Mode", "DSP(%d): Close Mode"}},
    };
    for (const int channel : {0, 1}) {
      for (const auto& [from, request, accepted, to, trace] : cases) {
        SCOPED_TRACE(testing::Message() << request.name << " from " << names[static_cast<int>(from)]
                                        << " on channel " << channel);
        app_set_dsp_status(channel, from);
        taken();
        traced();
        EXPECT_EQ(request.make(channel), accepted ? 1 : 0);
        EXPECT_STREQ(app_get_dsp_status(channel), names[static_cast<int>(to)]);
        std::vector<std::string> expected;
        for (std::string line : trace) {
          if (const auto at = line.find("%d"); at != std::string::npos) {
            line.replace(at, 2, std::to_string(channel));
          }
          expected.push_back(line);
        }
        EXPECT_THAT(traced(), ElementsAreArray(expected));
        EXPECT_EQ(taken().empty(), !accepted) << "only an accepted request sends commands";
      }
    }

    // From level 3 on, only the refusals are shown, but for the refused idle of a close.
    XspySetLevel(main_mcb.mcb_spy_dspapi, SPY_MINOR);
    app_set_dsp_status(0, IDLE);
    traced();
    EXPECT_EQ(app_open_channel(0, 3, 20), 0);
    EXPECT_EQ(app_close_channel(0), 1);
    EXPECT_EQ(app_open_channel(0, 3, 20), 1);
    EXPECT_EQ(app_dtmf_mode(0), 1);
    EXPECT_THAT(traced(), ElementsAreArray({"DSP(0): Invalid Command( IDLE -> IDLE )"}));
  });
}

}  // namespace
}  // namespace orv
