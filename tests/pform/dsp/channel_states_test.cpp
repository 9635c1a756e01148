// What the trace and the console tell of a voice channel: the requests that each state takes, and
// each change of path, volume or far end.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/channel/audio_path.h"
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
class VoiceChannel : public TracedCommandLog {
 protected:
  VoiceChannel() : TracedCommandLog(SPY_MINOR) {}
  ~VoiceChannel() override {
    main_mcb.mcb_spy_sm = sm_;
    main_mcb.mcb_speaker = speaker_;
  }

  /// Since the last call: what was printed, without the trace, and the trace.
  std::pair<std::string, std::vector<std::string>> told() {
    const std::string all = console_text();
    std::string printed;
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t end = std::min(all.find('\n', at), all.size() - 1) + 1;
      if (all[end - 2] != '\r') printed += all.substr(at, end - at);
      at = end;
    }
    return {printed, tests::trace_lines(all)};
  }

 private:
  SpyKey sm_ = main_mcb.mcb_spy_sm;
  bool speaker_ = main_mcb.mcb_speaker;
};

// CLOSE goes to IDLE; IDLE or VOICE to DTMF; IDLE or DTMF to VOICE; DTMF or VOICE to IDLE; any open
// state to CLOSE, going to IDLE first. Each change is traced at level 2; every other request is
// refused with the state's name at level 3, and sends nothing.
TEST_F(VoiceChannel, EachStateTakesItsOwnRequestsAndRefusesTheOthersByName) {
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

// The console tells the far end that each choice and each handset path takes, each volume change
// with the flags it went by, and each microphone switch with the word before it. The trace names
// each volume change.
TEST_F(VoiceChannel, TellsEachFarEndVolumeChangeAndMicrophoneSwitch) {
  with_trace([&] {
    main_mcb.mcb_spy_sm = kv_spy_table_add_entry("SM", SPY_EVENT);
    app_set_dsp_status(0, IDLE);
    app_set_dsp_status(1, VOICE);
    app_phone_control(0, AUDIO_PATH_SPEAKER, false);  // The first call sets the steps.
    channel_record(0).ring_vol = 6;
    main_mcb.mcb_mute = main_mcb.mcb_hook_off = false;
    multi_ring_on = false;
    const std::vector<std::string> no_trace;
    const std::vector<std::string> volume_trace{"KP: ## dsp_volume_control ##"};
    const struct {
      const char* what;
      std::function<void()> act;
      std::string printed;
      std::vector<std::string> trace;
    } cases[] = {
        {"the far end an IP phone", [] { EXPECT_EQ(set_opp_device(1), 1); },
         "########## DETECT OPPOSITE DEVICE = IPP\n", no_trace},
        {"the handset towards it", [] { app_handset_reconfig(0); }, "OPP_DEVICE_IPP.. tx gain\n",
         no_trace},
        {"any other far end", [] { EXPECT_EQ(set_opp_device(2), 1); },
         "########## DETECT OPPOSITE DEVICE = PSTN\n", no_trace},
        {"the handset towards the PSTN", [] { app_handset_reconfig(0); },
         "OPP_DEVICE_PSTN.. tx gain\n", no_trace},
        {"a dialect's flag for an IP phone", [] { EXPECT_EQ(set_opp_device_KP(5), 1); },
         "########## DETECT OPPOSITE DEVICE = IPP\n", no_trace},
        {"a dialect's flag for the PSTN", [] { EXPECT_EQ(set_opp_device_KP(0), 1); },
         "########## DETECT OPPOSITE DEVICE = PSTN\n", no_trace},
        {"the speaker beyond its table",
         [] {
           main_mcb.mcb_speaker = true;
           dsp_volume_control(0, AUDIO_PATH_SPEAKER, 16);
         },
         "hook_status = 0, spk = 1, level = 16\n"
         "speaker_rx_volume = 16, actual_ring_vol = 7, rxgain = -3\n",
         volume_trace},
        {"the handset lifted",
         [] {
           main_mcb.mcb_speaker = false;
           main_mcb.mcb_hook_off = true;
           dsp_volume_control(0, AUDIO_PATH_HANDSET, 3);
         },
         "hook_status = 1, spk = 0, level = 3\n", volume_trace},
        {"the speaker with the handset lifted",
         [] { dsp_volume_control(0, AUDIO_PATH_SPEAKER, 9); },
         "hook_status = 1, spk = 0, level = 9\napp_speaker_listen!!!\n", volume_trace},
        {"the headset's ring",
         [] { dsp_volume_headset_ring_control(0, 15); },
         "",
         {"KP: ## dsp_volume_headset_ring_control ##"}},
        {"the microphone off", [] { app_mic_reconfig(0, false); },
         "connectivity = 0x4400, current_connectivity = 0x4404\n", no_trace},
        {"the microphone on", [] { app_mic_reconfig(0, true); },
         "connectivity = 0x4404, current_connectivity = 0x4400\n", no_trace},
        {"the state of channel 1", [] { app_get_dsp_string(1); }, "TCID[1] = VOICE\n", no_trace},
    };
    told();
    for (const auto& [what, act, printed, trace] : cases) {
      act();
      const auto [was_printed, was_traced] = told();
      EXPECT_EQ(was_printed, printed) << what;
      EXPECT_THAT(was_traced, ElementsAreArray(trace)) << what;
    }
    EXPECT_EQ(channel_record(0).spk_rx_vol, 15);
    EXPECT_EQ(channel_record(0).hs_rx_vol, 3);
  });
}

}  // namespace
}  // namespace orv
