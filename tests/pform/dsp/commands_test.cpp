// Every command that the telephone sends its DSP, word by word, as the DSP's interface defines it.
#include "pform/application/dsp/api/commands.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <functional>
#include <string_view>
#include <tuple>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/api/codec_profile.h"
#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/dsp_command.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/own_address.h"
#include "port/random.h"
#include "port/task.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/support/console_listener.h"

namespace orv {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The channel is addressed as 0x0800 plus its number plus one, so channel 1 is 0x0802. The bare
// 0x0800 addresses neither channel; in these tests only dsp_hw_config is expected to send it.
constexpr std::uint16_t kChannel0 = 0x0801;
constexpr std::uint16_t kChannel1 = 0x0802;
constexpr std::uint16_t kNoChannel = 0x0800;

/// The words given, then zeros up to `size`.
Words zeros_after(Words words, std::size_t size) {
  // `size` is the length of the whole payload, not the number of zeros: three words with a size of
  // 8 gain five zeros. A size below the number of words given would cut the tail off instead.
  words.resize(size);
  return words;
}

// Builds an expected command, deriving the length so that the tables need not state it. The length
// counts bytes: 8 for the header and 2 for each payload word, so the one word of dsp_tone_off
// gives 10 and a command without payload gives 8.
Command command(std::uint16_t code, const Words& payload, std::uint16_t channel_word = kChannel0) {
  return {static_cast<std::uint16_t>(8 + 2 * payload.size()), channel_word, code, payload};
}

// Reduces a log to its command codes, for the tests where the order of the commands matters and
// the payloads are checked separately or not at all.
Words codes(const std::vector<Command>& commands) {
  Words all;
  for (const Command& each : commands) all.push_back(each.code);
  return all;
}

// The words of the audio paths at the first volume steps: handset and transmit 4, speaker 7,
// the far end on the PSTN.
constexpr dsp_ec_gains kHandsetGains{.tx_analog_gain = 66,
                                     .rx_analog_gain = -3,
                                     .rx_dg = 0,
                                     .tx_dg = -9,
                                     .nlp_clip = 3,
                                     .nlp_clt = 32767,
                                     .rx_linear_thresh = -32768};

// Word 1 is a mask of the parameters that follow: bit n marks word n + 2. 0x3FFF has fourteen bits
// set and so covers words 2 to 15. Word 7 is the mode handed to dsp_ec_config, here 0x8000, which
// passes through unchanged.
const Words kHandsetEc = {2,      0x3FFF, 20,     3,  32767, 0xFFF7, 8,      0x8000, 0,    66,
                          0xFFFD, 0x1504, 0x1504, 30, 10,    0x8000, 0x0FF0, 0,      1600, 0xFFC4,
                          900,    1,      0xFFF5, 10, 700,   1,      0,      0,      0};
// The speaker differs from the handset in more than its gains: words 2, 13, 19 and 22 change too,
// although the caller passes none of them. Word 7 is 0x2001 where the caller gives 0x2000, so the
// mode decides these extra values.
const Words kSpeakerEc = {2,      0x3FFF, 200,    5,  325, 0,     8,      0x2001, 0,    75,
                          0xFFFA, 0x1504, 0x1504, 20, 10,  16000, 0x0FF0, 0,      1600, 0xFFBA,
                          900,    1,      4,      10, 700, 1,     0,      0,      0};
const Words kEqualizer2 = zeros_after({3, 0, 0, 3}, 47);

// Calls the senders one at a time and compares the complete log of each call, so a surplus command
// fails the row just as a wrong word does.
TEST_F(CommandLog, EachCommandCarriesTheWordsOfItsRow) {
  with_fifos([&] {
    // The parameters are positional, in the order of the mask bits. The 5 is the second one, which
    // belongs to bit 1, so the row that uses it passes the mask 0x0002 and expects the 5 in word
    // 3.
    const dsp_aer_parameters nlp_clip_5 = {0, 5};
    // Arguments do not always reach the payload in the order of the call: dsp_stats_req(0, 0x10,
    // 4, 1) sends 4, 0x10, 1. Others are translated on the way: dsp_mfdet_config sends 1 for on
    // but 2 for off, and dsp_tdm_config puts the channel number plus one into words 1 and 2.
    const struct {
      const char* name;
      std::function<void()> send;
      // A list, because one call may send several commands: dsp_vp_config sends the loss
      // concealment command 2081 before its own 2054, and the order is part of the expectation.
      std::vector<Command> expected;
    } cases[] = {
        {"idle_mode", [] { dsp_idle_mode(1); }, {command(5, {}, kChannel1)}},
        {"dtmf_mode", [] { dsp_dtmf_mode(0); }, {command(2048, {})}},
        {"voice_mode", [] { dsp_voice_mode(0); }, {command(2050, {})}},
        {"open_channel", [] { dsp_open_channel(1); }, {command(2051, {}, kChannel1)}},
        {"close_channel", [] { dsp_close_channel(0); }, {command(2052, {})}},
        {"commit_state", [] { dsp_commit_state(0); }, {command(2053, {})}},
        {"tone_off", [] { dsp_tone_off(1); }, {command(9, {0x1001}, kChannel1)}},
        {"hw_config",
         [] { dsp_hw_config(0); },
         {command(80, zeros_after({4, 2, 0, 5000, 0, 2, 1, 1, 0, 8, 0, 1, 0, 0, 0, 1, 1, 5}, 28),
                  kNoChannel)}},
        {"hw_config at 16 kHz",
         [] { dsp_hw_config(1); },
         {command(80, zeros_after({4, 2, 0, 5000, 0, 2, 1, 1, 0, 8, 0, 1, 0, 0, 1, 1, 1, 5}, 28),
                  kNoChannel)}},
        {"get_gains", [] { dsp_get_gains(0); }, {command(87, {15, 0})}},
        {"p2p_rx_stm_config",
         [] { dsp_p2p_rx_stm_config(0); },
         {command(88, zeros_after({4, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0x100}, 17))}},
        {"agc_control",
         [] { dsp_agc_control(0, 2, 32500, 20); },
         {command(1047, {7, 2, 32500, 20})}},
        {"analog_codec_config",
         [] { dsp_analog_codec_config(0, 0x4404, 0x0822); },
         {command(1048, {3, 0x4404, 0x0822})}},
        {"ipp_mode_control(START)", [] { dsp_ipp_mode_control(0, 1); }, {command(1049, {1, 1})}},
        {"ipp_mode_control(END)", [] { dsp_ipp_mode_control(0, 2); }, {command(1049, {1, 2})}},
        {"get_agc_dbgstat", [] { dsp_get_agc_dbgstat(0, 1); }, {command(1052, {1})}},
        {"vp_config, with loss concealment first",
         [] { dsp_vp_config(0, 1); },
         {command(2081, {2}), command(2054, {0x1F, 0, 150, 300, 2, 0, 0, 2, 0, 0, 0, 0})}},
        {"vad_config",
         [] { dsp_vad_config(0, 2); },
         {command(2055, zeros_after({11, 2, 0x7FFF}, 8))}},
        {"tdm_config of channel 0",
         [] { dsp_tdm_config(0); },
         {command(2057, {0x13, 1, 1, 0, 0, 0xFFFF})}},
        {"tdm_config of channel 1",
         [] { dsp_tdm_config(1); },
         {command(2057, {0x13, 2, 2, 0, 0, 0xFFFF}, kChannel1)}},
        {"encap_control without encapsulation",
         [] { dsp_encap_control(1, 99); },
         {command(2059, zeros_after({1, 99}, 12), kChannel1)}},
        {"p2p_to_pkt_config",
         [] { dsp_p2p_to_pkt_config(0, 101); },
         {command(2062,
                  zeros_after({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 50, 0, 0, 101}, 25))}},
        {"digit_actions_config", [] { dsp_digit_actions_config(0, 2); }, {command(2063, {2})}},
        {"mfdet_config on",
         [] { dsp_mfdet_config(0, 1); },
         {command(2065, {0xFF, 0, 1, 0xFFE2, 0, 5, 9, 0xFFE0, 0})}},
        {"mfdet_config off",
         [] { dsp_mfdet_config(0, 0); },
         {command(2065, {0xFF, 0, 2, 0xFFE2, 0, 5, 9, 0xFFE0, 0})}},
        {"stats_req", [] { dsp_stats_req(0, 0x10, 4, 1); }, {command(2067, {4, 0x10, 1})}},
        {"sid_options", [] { dsp_sid_options(0); }, {command(2069, {0, 0})}},
        {"tx_nmu_config", [] { dsp_tx_nmu_config(0); }, {command(2079, {3, 2, 5})}},
        {"rx_nmu_config", [] { dsp_rx_nmu_config(0); }, {command(2080, {7, 2, 5, 0xFFB7})}},
        {"plc_config", [] { dsp_plc_config(0, 2); }, {command(2081, {2})}},
        {"equalizer_config2", [] { dsp_equalizer_config2(0, 3); }, {command(2097, kEqualizer2)}},
        {"gain_control",
         [] { dsp_gain_ctrl(0, 15, 1, -5, 66, -3); },
         {command(62, {15, 1, 0xFFFB, 66, 0xFFFD, 0, 0, 0})}},
        {"conf_connect", [] { dsp_conf_connect(0, 0, 0, 1, 0); }, {command(48, {0, 0, 1, 0})}},
        {"conf_disconnect",
         [] { dsp_conf_disconnect(0, 0, 0, 0, 1); },
         {command(49, {0, 0, 0, 1})}},
        {"ec_config of the handset",
         [] { dsp_ec_config(0, 0, 0x8000, kHandsetGains); },
         {command(2056, kHandsetEc)}},
        {"ec_config of the speaker",
         [] { dsp_ec_config(0, 0, 0x2000, {75, -6, 0, 0, 5, 325, 16000}); },
         {command(2056, kSpeakerEc)}},
        {"ec_config2",
         [] { dsp_ec_config2(0, kHandsetGains); },
         {command(2056, zeros_after({2, 0x214E, 0, 3, 32767, 0xFFF7, 0, 0, 0, 0, 0xFFFD, 0, 0, 0, 0,
                                     0x8000},
                                    29))}},
        {"ec_config of one parameter",
         [&] { dsp_aer(0, 0x0002, nlp_clip_5); },
         {command(2056, zeros_after({2, 0x0002, 0, 5}, 29))}},
    };
    for (const auto& [name, send, expected] : cases) {
      send();
      // Taking the log also empties it, so the next row starts with nothing left over from this
      // one.
      EXPECT_THAT(taken(), ElementsAreArray(expected)) << name;
    }
  });
}

// Draws three SSRCs, the last on a channel that already had one, to show that a new encapsulation
// does not reuse the old value. The SSRC is checked apart from the other words because it changes
// from run to run.
TEST_F(CommandLog, EachEncapsulationHasAFreshSsrcWhichChannel0GivesItsReports) {
  with_fifos([&] {
    std::vector<std::uint32_t> ssrcs;
    for (const int channel : {0, 1, 0}) {
      // Without the delay, two draws within one tick would have the same seed and therefore the
      // same SSRC, and the comparisons at the end would fail.
      port::taskDelay(1);  // The tick count seeds the draw.
      dsp_encap_control(channel, 3);
      const std::vector<Command> sent = taken();
      // An ASSERT returns from the lambda only. Here it protects the sent[0] below from an empty
      // log.
      ASSERT_EQ(sent.size(), 1);
      Words words = sent[0].payload;
      // The high half comes first, in word 2. It is widened to 32 bits before the shift, since a
      // 16-bit word would be promoted to a signed int and a high half of 0x8000 or more would not
      // fit after shifting.
      ssrcs.push_back(std::uint32_t{words.at(2)} << 16U | words.at(3));
      // With the two random words cleared, the remaining ten can be compared with constants.
      words[2] = words[3] = 0;
      EXPECT_EQ(sent[0].code, 2059);
      EXPECT_THAT(words, ElementsAre(0x7F, 3, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 1));
      // Only channel 0's SSRC is looked for in orv_rtcp. The last round also shows that the second
      // draw on channel 0 replaces the first one there.
      if (channel == 0) {
        EXPECT_EQ(orv_rtcp.ssrc, ssrcs.back());
      }
    }
    EXPECT_NE(ssrcs[0], ssrcs[1]);
    EXPECT_NE(ssrcs[0], ssrcs[2]);
    EXPECT_NE(ssrcs[1], ssrcs[2]);
  });
}

// The generator is seeded with the sum of the MAC address's bytes and the tick count; its first
// draw gives the SSRC's high half and its second the low half.
TEST_F(CommandLog, TheSsrcIsDrawnFromTheMacAddressAndTheTickCount) {
  with_fifos([&] {
    const base::MacAddress mac = hwu_get_mac_address();
    unsigned mac_sum = 0;
    // Six bytes add up to 1530 at most, so the sum cannot overflow.
    for (const std::uint8_t byte : mac.bytes) mac_sum += byte;
    for (const std::uint32_t wait : {1U, 7U, 300U}) {
      port::taskDelay(wait);
      // Repeats the seeding that dsp_encap_control does for itself. The prediction holds only if
      // the tick count is the same here and inside that call, so nothing that waits may be put
      // between them.
      port::srand(mac_sum + port::tickGet());
      // The order of the two draws matters: exchanging them would exchange the halves of the
      // expected SSRC. The mask keeps the low 16 bits of each draw.
      const auto high = static_cast<std::uint16_t>(port::rand() & 0xFFFF);
      const auto low = static_cast<std::uint16_t>(port::rand() & 0xFFFF);
      dsp_encap_control(0, 3);
      const std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 1);
      EXPECT_EQ(sent[0].payload.at(2), high) << wait;
      EXPECT_EQ(sent[0].payload.at(3), low) << wait;
      EXPECT_EQ(orv_rtcp.ssrc, std::uint32_t{high} << 16U | low) << wait;
    }
  });
}

/// Channel 0 open, at the first volume steps.
class AudioPath : public CommandLog {
 protected:
  // Brings channel 0 to a known state and then runs the body. The volumes must be written after
  // app_phone_control, whose first call would overwrite them. The resulting gains are those of
  // kHandsetGains: transmit step 4 towards the PSTN is 66, and handset step 4 receives at -3.
  void with_open_channel(const std::function<void()>& body) {
    with_fifos([&] {
      app_set_dsp_status(0, ChannelState::IDLE);
      app_phone_control(0, AUDIO_PATH_HANDSET, false);  // The first call sets the steps.
      app_channel_rec& record = channel_record(0);
      record.hs_rx_vol = record.tx_vol = record.side_vol = 4;
      record.spk_rx_vol = 7;
      // These are globals that outlive a test, and several tests below change them, so they are
      // reset here rather than assumed to be at their defaults.
      main_mcb.mcb_far_end_device = 0;
      main_mcb.mcb_mute = main_mcb.mcb_hook_off = false;
      multi_ring_on = false;
      // Discards what the preparation itself sent, so that the body sees only its own commands.
      taken();
      body();
    });
  }
};

// Checks the full sequence for the handset, then the speaker, then the handset again with an IP
// far end. The commands 1049 {1, 1} and 1049 {1, 2} are the opening and closing brackets, with the
// five settings between them in a fixed order.
TEST_F(AudioPath, EachPathSendsItsWholeSetUpBetweenTheBrackets) {
  with_open_channel([&] {
    app_handset_reconfig(0);
    EXPECT_THAT(taken(),
                ElementsAre(command(1049, {1, 1}), command(2056, kHandsetEc),
                            command(1047, {7, 0, 32500, 20}), command(1048, {3, 0x1101, 0x0A00}),
                            command(62, {15, 0, 0, 66, 0xFFFD, 0, 0, 0}),
                            command(2097, kEqualizer2), command(1049, {1, 2})));
    // The sidetone does not travel as a DSP command; it is written to two codec registers, which
    // both receive the same value. The sum is 0x9F, and 0xBF is the value for silence.
    EXPECT_EQ(codec_register(0x344), 0x80 + 3 * 8 + 7) << "the sidetone of step 4";
    EXPECT_EQ(codec_register(0x3C4), 0x80 + 3 * 8 + 7);
    EXPECT_EQ(useSpeaker, 0);

    app_speaker_reconfig(0);
    EXPECT_THAT(taken(),
                ElementsAre(command(1049, {1, 1}), command(2056, kSpeakerEc),
                            command(1047, {7, 2, 32500, 20}), command(1048, {3, 0x4404, 0x0822}),
                            command(62, {15, 0, 0xFFFB, 75, 0xFFFA, 0, 0, 0}),
                            command(2097, kEqualizer2), command(1049, {1, 2})));
    EXPECT_EQ(codec_register(0x344), 0xBF) << "no sidetone";
    EXPECT_EQ(codec_register(0x3C4), 0xBF);
    EXPECT_EQ(useSpeaker, 1);

    // From here the far end is on the IP side. set_opp_device sends nothing itself, as the count
    // of exactly seven commands for the next path shows.
    set_opp_device(1);
    app_handset_reconfig(0);
    const std::vector<Command> towards_ip = taken();
    ASSERT_EQ(towards_ip.size(), 7);
    // The 2 skips the leading word and the mask, so 2 + 3 reaches parameter 3. Towards the PSTN at
    // step 4 the digital gain is -9 and the analog gain 66; towards IP they are 0 and 57. The gain
    // command at index 4 has to carry the same 57.
    EXPECT_EQ(towards_ip[1].payload.at(2 + 3), 0) << "tx_dg";
    EXPECT_EQ(towards_ip[1].payload.at(2 + 7), 57) << "tx_analog_gain";
    EXPECT_THAT(towards_ip[4].payload, ElementsAre(15, 0, 0, 57, 0xFFFD, 0, 0, 0));
  });
}

// The rows run in order and partly build on each other. "Microphone off" edits the word that the
// speaker listen row before it left, 0x4101, and "microphone on" then adds the microphone's bit,
// 0x0004, giving 0x4105. Reordering the rows would change these expectations.
TEST_F(AudioPath, EachPathHasItsConnectivityWord) {
  with_open_channel([&] {
    const struct {
      const char* name;
      std::function<void()> choose;
      // Muting clears 0x0004 from the speaker's word, 0x4404 to 0x4400, but leaves the handset's
      // word as it is. Switching the microphone on afterwards restores the bit even while the mute
      // flag is still set.
      bool muted;
      // A second ring takes 0x0400 out of the listening paths: 0x4501 becomes 0x4101.
      bool second_ring;
      std::uint16_t connectivity;
      std::uint16_t codec_word;
    } cases[] = {
        {"handset", [] { app_handset_reconfig(0); }, false, false, 0x1101, 0x0A00},
        {"handset, muted", [] { app_handset_reconfig(0); }, true, false, 0x1101, 0x0A00},
        {"handset with common listen", [] { app_phone_control(0, AUDIO_PATH_HANDSET, true); },
         false, false, 0x4501, 0x0A00},
        {"the same, with a second ring", [] { app_phone_control(0, AUDIO_PATH_HANDSET, true); },
         false, true, 0x4101, 0x0A00},
        {"speaker", [] { app_speaker_reconfig(0); }, false, false, 0x4404, 0x0822},
        {"speaker, muted", [] { app_speaker_reconfig(0); }, true, false, 0x4400, 0x0822},
        {"speaker listen", [] { app_speaker_listen(0); }, false, false, 0x4501, 0x0822},
        {"speaker listen with a second ring", [] { app_speaker_listen(0); }, false, true, 0x4101,
         0x0822},
        {"microphone off", [] { app_mic_reconfig(0, false); }, false, false, 0x4101, 0x0822},
        {"microphone on", [] { app_mic_reconfig(0, true); }, false, false, 0x4105, 0x0822},
        {"speaker, muted, then microphone on",
         [] {
           app_speaker_reconfig(0);
           app_mic_reconfig(0, true);
         },
         true, false, 0x4404, 0x0822},
    };
    for (const auto& [name, choose, muted, second_ring, connectivity, codec_word] : cases) {
      // Both flags are set before the path is chosen, because the connectivity word is worked out
      // when the path is set up.
      main_mcb.mcb_mute = muted;
      multi_ring_on = second_ring;
      choose();
      const std::vector<Command> sent = taken();
      // Paths send a whole sequence while the microphone switch sends a single command, so the
      // 1048 commands are filtered out. The last one counts: the final row sends one for the
      // speaker and another for the switch.
      std::vector<Command> analog;
      std::ranges::copy_if(sent, std::back_inserter(analog),
                           [](const Command& each) { return each.code == 1048; });
      ASSERT_FALSE(analog.empty()) << name;
      EXPECT_THAT(analog.back().payload, ElementsAre(3, connectivity, codec_word)) << name;
    }
  });
}

// Before any speaker path, the word that the microphone switch edits has nothing wired but the
// microphone itself. The word is kept for the life of the program, so this runs in one of its own.
TEST_F(AudioPath, TheMicrophoneSwitchBeforeAnySpeakerPathWiresTheMicrophoneAlone) {
  // In this style the child process runs the test program afresh and executes this test alone. The
  // kept word therefore has its initial value, whichever tests ran earlier in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        with_open_channel([&] {
          // On gives 0x0004 and off 0x0000. The preparation has already set up the handset path
          // with 0x1101, so the result also shows that a handset path does not alter the word that
          // the switch edits.
          for (const auto& [on, connectivity] :
               {std::pair<bool, std::uint16_t>{true, 0x0004}, {false, 0x0000}}) {
            app_mic_reconfig(0, on);
            // The switch sends its one command without the 1049 brackets that surround a whole
            // path.
            EXPECT_THAT(taken(), ElementsAre(command(1048, {3, connectivity, 0x0822}))) << on;
          }
        });
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// A volume change sends four commands rather than seven. Its mask, 0x214E, has bits 1, 2, 3, 6, 8
// and 13 set, marking words 3, 4, 5, 8, 10 and 15. The transmit analog gain would be word 9, which
// stays zero here and is carried by the gain command instead.
TEST_F(AudioPath, AVolumeChangeSendsTheGainsAlone) {
  with_open_channel([&] {
    dsp_volume_control(0, AUDIO_PATH_HANDSET, 6);
    EXPECT_THAT(taken(),
                ElementsAre(command(1049, {1, 1}),
                            command(2056, zeros_after({2, 0x214E, 0, 5, 32767, 0xFFF7, 0, 0, 8, 0,
                                                       0xFFFD, 0, 0, 0, 0, 0x8000},
                                                      29)),
                            command(62, {15, 0, 0, 66, 0xFFFD, 0, 0, 0}), command(1049, {1, 2})));

    // Two steps beyond the speaker's table open the amplifier; its other values are its last row.
    for (const auto& [step, rx_analog] : {std::pair{16, 0xFFFD}, {17, 0}}) {
      // The table's last row, step 15, receives at -6. Step 16 gives -3 and step 17 gives 0, while
      // clip 7, threshold 300 and digital gain 25 stay as in that row. The pairs hold 0xFFFD
      // rather than -3 because the logged words are unsigned.
      dsp_volume_control(0, AUDIO_PATH_SPEAKER, step);
      const std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 4) << step;
      EXPECT_THAT(sent[1].payload, ElementsAreArray(zeros_after(
                                       {2, 0x214E, 0, 7, 300, 0, 0, 0, 25, 0,
                                        static_cast<std::uint16_t>(rx_analog), 0, 0, 0, 0, 16000},
                                       29)))
          << step;
      EXPECT_THAT(sent[2].payload, ElementsAre(15, 0, 0xFFFB, 75, rx_analog, 0, 0, 0)) << step;
    }
  });
}

// Goes through the receive tables first, with the transmit step held at 4, then through the
// transmit tables. The two need different calls, since a volume change alone does not take the
// transmit gain into the echo canceller's command.
TEST_F(AudioPath, EachVolumeStepHasTheGainsOfItsRow) {
  with_open_channel([&] {
    // The receive rows: analog and digital gains, clip, comfort-level threshold, receive threshold.
    struct Row {
      int analog, digital, clip, clt, threshold;
    };
    // The analog gain rises by 3 a step until it reaches -3; from step 5 on the digital gain rises
    // by 4 instead. The clip goes from 3 to 5 at step 6.
    const Row handset[] = {{-15, 0, 3, 32767, -32768}, {-12, 0, 3, 32767, -32768},
                           {-9, 0, 3, 32767, -32768},  {-6, 0, 3, 32767, -32768},
                           {-3, 0, 3, 32767, -32768},  {-3, 4, 3, 32767, -32768},
                           {-3, 8, 5, 32767, -32768},  {-3, 12, 5, 32767, -32768}};
    // The analog gain rises by 3 a step up to -6 at step 7. After that only the digital gain
    // grows: 4 at step 8, then 3 more a step up to 25 at step 15. The comfort-level threshold
    // falls from 500 to 325 at step 4 and to 300 at step 8.
    const Row speaker[] = {
        {-27, 0, 3, 500, 16000}, {-24, 0, 3, 500, 16000}, {-21, 0, 3, 500, 16000},
        {-18, 0, 3, 500, 16000}, {-15, 0, 3, 325, 16000}, {-12, 0, 3, 325, 16000},
        {-9, 0, 5, 325, 16000},  {-6, 0, 5, 325, 16000},  {-6, 4, 5, 300, 16000},
        {-6, 7, 7, 300, 16000},  {-6, 10, 7, 300, 16000}, {-6, 13, 7, 300, 16000},
        {-6, 16, 7, 300, 16000}, {-6, 19, 7, 300, 16000}, {-6, 22, 7, 300, 16000},
        {-6, 25, 7, 300, 16000}};
    // The parameter's type has to be written orv::AudioPath, because inside this test the plain
    // name means the fixture class.
    const auto expect_step = [&](orv::AudioPath path, int step, const Row& row, int tx_dg,
                                 int extra_rx, int tx_analog) {
      dsp_volume_control(0, path, step);
      const std::vector<Command> sent = taken();
      // This ASSERT leaves only expect_step, so the surrounding loop goes on to the next step
      // after a failure.
      ASSERT_EQ(sent.size(), 4) << step;
      // Turns a signed gain into the word that is sent, modulo 65536: -27 becomes 0xFFE5. The
      // explicit cast is needed because a braced list of words does not accept a narrowing from
      // int.
      const auto u = [](int value) { return static_cast<std::uint16_t>(value); };
      EXPECT_THAT(sent[1].payload,
                  ElementsAreArray(
                      zeros_after({2, 0x214E, 0, u(row.clip), u(row.clt), u(tx_dg), 0, 0,
                                   u(row.digital), 0, u(row.analog), 0, 0, 0, 0, u(row.threshold)},
                                  29)))
          << path << " step " << step;
      EXPECT_THAT(sent[2].payload,
                  ElementsAre(15, 0, u(extra_rx), tx_analog, u(row.analog), 0, 0, 0))
          << path << " step " << step;
    };
    // The transmit values stay at those of step 4 towards the PSTN, so only the receive row
    // varies.
    for (int step = 0; step < 8; ++step) {
      expect_step(AUDIO_PATH_HANDSET, step, handset[step], -9, 0, 66);
    }
    for (int step = 0; step < 16; ++step) {
      // The speaker path has no digital transmit gain, but it adds -5 in the third word of the
      // gain command, where the handset has 0.
      expect_step(AUDIO_PATH_SPEAKER, step, speaker[step], 0, -5, 75);
    }
    // The transmit rows of each far end, and of the speaker.
    const int pstn[] = {53, 57, 60, 63, 66, 69, 72, 75};
    const int ip[] = {45, 48, 51, 54, 57, 60, 63, 66};
    const int hands_free[] = {63, 66, 69, 72, 75, 78, 81, 84};
    for (int step = 0; step < 8; ++step) {
      // Writing the record is not enough to send anything; app_phone_control below reads the step
      // and sends the complete path.
      channel_record(0).tx_vol = step;
      // The arrays decay to pointers in the tuple, which lets three separate tables share one
      // loop. At step 0, for example, a handset is expected to send 53 towards the PSTN and 45
      // towards IP, and the speaker 63.
      for (const auto& [device, path, gains] : {std::tuple{0, AUDIO_PATH_HANDSET, pstn},
                                                {1, AUDIO_PATH_HANDSET, ip},
                                                {0, AUDIO_PATH_SPEAKER, hands_free}}) {
        main_mcb.mcb_far_end_device = device;
        app_phone_control(0, path, false);
        const std::vector<Command> sent = taken();
        ASSERT_EQ(sent.size(), 7);
        // The transmit gain appears twice, in word 9 of the echo canceller's command and in word 3
        // of the gain command, and both must follow the same row.
        EXPECT_EQ(sent[1].payload.at(2 + 7), gains[step]) << path << " " << device << " " << step;
        EXPECT_EQ(sent[4].payload.at(3), gains[step]) << path << " " << device << " " << step;
      }
    }
  });
}

// Follows channels through open, voice, DTMF and close. Opening and closing are tried for every
// selector on both channels; the modes are then run on channel 0 only.
TEST_F(CommandLog, OpeningAndTheModesOfAChannelSendTheirCommandsInTurn) {
  with_fifos([&] {
    // Without these flags the selectors for the five codecs would lead to the fallback list, and
    // the first entry of the profile would no longer show the selected codec.
    G723_1_v = G729AB_v = G726_32K_v = G722_64_v = iLBC_v = 1;
    // Selectors 0, 3, 8 and 9 all lead to codec 0x09; the others have one of their own.
    const std::pair<int, std::uint16_t> selectors[] = {{0, 0x09}, {1, 0x51}, {2, 0x44}, {3, 0x09},
                                                       {4, 0x08}, {5, 0x0C}, {6, 0x60}, {7, 0xCB},
                                                       {8, 0x09}, {9, 0x09}};
    for (const auto& [selector, codec_type] : selectors) {
      for (const int channel : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "selector " << selector << " on " << channel);
        ASSERT_EQ(app_open_channel(channel, selector, 20), 1);
        const std::vector<Command> sent = taken();
        // The sequence of channel 0 contains 2062, the command of dsp_p2p_to_pkt_config, just
        // before the commit; channel 1 goes without it.
        const Words expected = channel == 0 ? Words{2051, 2059, 2057, 56, 88, 2062, 2053}
                                            : Words{2051, 2059, 2057, 56, 88, 2053};
        ASSERT_EQ(codes(sent), expected);
        // Command 56 is the profile. Its entries begin at word 8 with the selected codec, whose
        // type is the high byte: 0x0808 gives 0x08.
        EXPECT_EQ(sent[3].payload.at(8) >> 8U, codec_type);
        EXPECT_EQ(channel_record(channel).rfc2833_payload_type, 101);
        ASSERT_EQ(app_close_channel(channel), 1);
        EXPECT_EQ(codes(taken()), Words{2052}) << "an idle channel needs no idle_mode";
      }
    }

    ASSERT_EQ(app_open_channel(0, 3, 20), 1);
    taken();
    // Only a configured value of 1 turns into 2 in the command; 0 and also 2 are sent as 0.
    for (const auto& [vad, word] : {std::pair{1, 2}, {0, 0}, {2, 0}}) {
      gw_config_record.vad = vad;
      ASSERT_EQ(app_voice_mode(0, false), 1);
      const std::vector<Command> sent = taken();
      // The first seven commands are the audio path's set-up. Voice mode, 2050, follows at index
      // 7, then the voice settings, and the commit closes the list. The indices 13, 14 and 15
      // below depend on this order.
      ASSERT_EQ(codes(sent), (Words{1049, 2056, 1047, 1048, 62, 2097, 1049, 2050, 2081, 2054, 2079,
                                    2080, 2069, 2055, 2065, 2063, 2053}));
      EXPECT_EQ(sent[13].payload.at(1), word) << "vad " << vad;
      EXPECT_EQ(sent[14].payload.at(2), 1) << "the detector is on";
      EXPECT_EQ(sent[15].payload, Words{2}) << "digit actions";
      // Returning to DTMF mode makes the second and third rounds enter voice mode from DTMF,
      // whereas the first enters it from the freshly opened state.
      ASSERT_EQ(app_dtmf_mode(0), 1);
      EXPECT_EQ(codes(taken()), (Words{2048, 2053}));
    }
    ASSERT_EQ(app_close_channel(0), 1);
    // The channel is in DTMF mode here, so closing sends idle_mode first. The channels closed in
    // the loop above had stayed idle and sent 2052 alone.
    EXPECT_EQ(codes(taken()), (Words{5, 2052}));
    EXPECT_EQ(app_idle_mode(0), 0);
    EXPECT_EQ(app_voice_mode(0, false), 0);
    EXPECT_EQ(app_dtmf_mode(0), 0);
    EXPECT_TRUE(taken().empty()) << "a closed channel is refused";
  });
}

TEST_F(CommandLog, TheReadyIndicationOpensBothChannelsAndSetsTheSpeakerUp) {
  with_fifos([&] {
    gw_config_record.coding_type = 4;  // A-law
    gw_config_record.packet_time = 30;
    // Both channels have to be in CLOSE, or the indication would not open them.
    app_set_dsp_status(0, ChannelState::CLOSE);
    app_set_dsp_status(1, ChannelState::CLOSE);
    // Read with the high byte first, these are the words 8, 0, 80 and 0: a header of 8 bytes
    // without payload, whose code 80 is also the one that dsp_hw_config sends.
    const std::array<std::uint8_t, 8> ready{0, 8, 0, 0, 0, 80, 0, 0};
    tests::Console console;
    dsp_recv_msg(ready);

    const std::vector<Command> sent = taken();
    // Indices 0 to 6 open channel 0 and 7 to 12 open channel 1. Index 13 sets the gains of channel
    // 1, and 14 to 20 are the speaker path on channel 0.
    ASSERT_EQ(codes(sent), (Words{2051, 2059, 2057, 56,   88,   2062, 2053, 2051, 2059, 2057, 56,
                                  88,   2053, 62,   1049, 2056, 1047, 1048, 62,   2097, 1049}));
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].channel_word, i >= 7 && i < 14 ? kChannel1 : kChannel0) << i;
    }
    // Words 8 and 9 are the first profile entry. For A-law the second word is 8 for every 10 ms,
    // so the configured 30 ms give 24.
    EXPECT_THAT(Words(sent[3].payload.begin() + 8, sent[3].payload.begin() + 10),
                ElementsAre(0x0808, 24))
        << "the configured codec and packet time";
    EXPECT_THAT(Words(sent[10].payload.begin() + 8, sent[10].payload.begin() + 10),
                ElementsAre(0x0900, 16))
        << "G.723.1, which is not usable";
    EXPECT_THAT(sent[13].payload, ElementsAre(15, 0, 0, 30, 0, 0, 0, 0));
    EXPECT_EQ(sent[15].payload.at(7), 0x2001) << "the speaker's echo canceller";
    EXPECT_STREQ(app_get_dsp_status(0), "IDLE");
    EXPECT_STREQ(app_get_dsp_status(1), "IDLE");
    const std::string printed = console.take();
    // The codec is printed in decimal, so the 0x51 of channel 1 reads 81. The second search starts
    // at the first match, which makes the order of the two lines part of the check.
    const std::size_t first = printed.find("dsp_profile_define: codec = 8, ptime = 30\n");
    EXPECT_NE(first, std::string::npos) << printed;
    EXPECT_NE(printed.find("dsp_profile_define: codec = 81, ptime = 30\n", first),
              std::string::npos)
        << "channel 1 asks for G.723.1 at 30 ms";
  });
}

// A channel opens only from CLOSE, so the ready indication of a DSP that was started again under
// open channels sends no open; it still leaves both channels IDLE, from where they take the next
// call's voice mode.
TEST_F(CommandLog, TheReadyIndicationLeavesOpenChannelsIdleForTheNextCall) {
  with_fifos([&] {
    app_set_dsp_status(0, ChannelState::VOICE);
    app_set_dsp_status(1, ChannelState::DTMF);
    const std::array<std::uint8_t, 8> ready{0, 8, 0, 0, 0, 80, 0, 0};
    dsp_recv_msg(ready);

    const std::vector<Command> sent = taken();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(std::ranges::count(codes(sent), 2051), 0) << "an open";
    // With no open sent, the log begins with the gains of channel 1, the command that stood at
    // index 13 after a full opening.
    EXPECT_EQ(sent[0], command(62, {15, 0, 0, 30, 0, 0, 0, 0}, kChannel1));
    EXPECT_STREQ(app_get_dsp_status(0), "IDLE");
    EXPECT_STREQ(app_get_dsp_status(1), "IDLE");
    // Voice mode is refused on a closed channel, so its success here shows that both channels can
    // really be used and do not merely report IDLE.
    for (const int channel : {0, 1}) {
      EXPECT_EQ(app_voice_mode(channel, false), 1) << channel;
      EXPECT_THAT(codes(taken()), testing::Contains(2050)) << channel;
    }
  });
}

class Profiles : public CommandLog {
 protected:
  // By default only the two G.711 codecs are usable, so a case names just what it adds or removes.
  struct Usable {
    bool g723 = false, g729 = false, ulaw = true, alaw = true, g726 = false, g722 = false,
         ilbc = false, sid = false;
  };

  /// The entries of the profile that channel 0 is sent, after checking the words around them.
  Words entries(const Usable& usable, int codec, int packet_ms, int event_payload_type = 101) {
    // All the flags are written on each call because they are globals; otherwise one case's codecs
    // would carry over into the next.
    G723_1_v = usable.g723;
    G729AB_v = usable.g729;
    G711Ulaw_v = usable.ulaw;
    G711Alaw_v = usable.alaw;
    G726_32K_v = usable.g726;
    G722_64_v = usable.g722;
    iLBC_v = usable.ilbc;
    SID_p = usable.sid;
    dsp_profile_define(0, codec, packet_ms, event_payload_type);
    const std::vector<Command> sent = taken();
    EXPECT_EQ(sent.size(), 1);
    // An ASSERT cannot be used in a function that returns a value, so an empty log is handled by
    // hand before sent[0] is read.
    if (sent.empty()) return {};
    const Words& words = sent[0].payload;
    // The first word is 0x420 plus the number of entries, and an entry takes two words. Two
    // entries make it 0x422 and the length 8 + 4 * 2 + 26 = 42 bytes; the 26 are the eight words
    // before the entries and the five after them.
    const std::size_t count = words.at(0) - 0x420;
    EXPECT_EQ(sent[0].code, 56);
    EXPECT_EQ(sent[0].length, 8 + 4 * count + 26);
    EXPECT_THAT(Words(words.begin(), words.begin() + 8),
                ElementsAre(0x420 + count, 0, 0x107, 0x0D, 0, 0, 0, 0));
    // The payload type of telephone events is added to 0x1000: 101 gives 0x1065.
    EXPECT_THAT(Words(words.end() - 5, words.end()),
                ElementsAre(0x1000 + event_payload_type, 3, 0, 0, 0));
    return {words.begin() + 8, words.end() - 5};
  }
};

TEST_F(Profiles, ListTheSelectedCodecFirstWithThePacketTimesEachAccepts) {
  with_fifos([&] {
    const Usable all{true, true, true, true, true, true, true};
    // The selected codec comes first and the other usable ones follow in a fixed order. The
    // requested packet time goes to every codec that accepts it: 80 ms suits only 0x44, which gets
    // 32, while 0x0900 keeps its own 16. In the fallback list the request is ignored altogether,
    // so 0x0900 has 16 there even at 10 ms.
    const struct {
      Usable usable;
      int codec;
      int packet_ms;
      Words entries;
    } cases[] = {
        // A packet time that a codec does not accept gives it its own.
        {{}, 8, 40, {0x0808, 16, 0x0900, 16}},
        {{.g723 = true}, 9, 20, {0x0900, 16, 0x5104, 12, 0x0808, 16}},
        {{.g723 = true}, 0x51, 60, {0x5104, 24, 0x0900, 16, 0x0808, 16}},
        {all,
         0x44,
         30,
         {0x4412, 12, 0x5104, 12, 0x0900, 24, 0x0808, 24, 0x0C02, 12, 0x6009, 24, 0xCB74, 10}},
        {all,
         0x44,
         80,
         {0x4412, 32, 0x5104, 12, 0x0900, 16, 0x0808, 16, 0x0C02, 12, 0x6009, 16, 0xCB74, 10}},
        {all,
         0x0C,
         20,
         {0x0C02, 8, 0x5104, 12, 0x4412, 8, 0x0900, 16, 0x0808, 16, 0x6009, 16, 0xCB74, 10}},
        {all,
         0x60,
         10,
         {0x6009, 8, 0x5104, 12, 0x4412, 4, 0x0900, 8, 0x0808, 8, 0x0C02, 4, 0xCB74, 10}},
        {all,
         0xCB,
         20,
         {0xCB74, 10, 0x5104, 12, 0x4412, 8, 0x0900, 16, 0x0808, 16, 0x0C02, 8, 0x6009, 16}},
        // An unusable or unknown codec gives the fallback list, at its own times.
        {{true, true, true, true, true, false, true},
         0x60,
         10,
         {0x0900, 16, 0x0808, 16, 0x5104, 12, 0x4412, 8, 0x0C02, 12, 0xCB74, 10}},
        {{.g729 = true}, 0x77, 10, {0x0900, 16, 0x0808, 16, 0x4412, 8}},
        {{.g729 = true, .alaw = false}, 8, 10, {0x0900, 16, 0x4412, 8}},
    };
    for (const auto& [usable, codec, packet_ms, expected] : cases) {
      EXPECT_EQ(entries(usable, codec, packet_ms), expected) << codec << " at " << packet_ms;
    }

    // Comfort noise adds a third entry after the two codecs, which makes six words. Only the first
    // word of that entry is compared. The event payload type of 96 is checked inside entries().
    const Words with_comfort_noise = entries({.sid = true}, 9, 20, 96);
    ASSERT_EQ(with_comfort_noise.size(), 6);
    EXPECT_THAT(Words(with_comfort_noise.begin(), with_comfort_noise.begin() + 5),
                ElementsAre(0x0900, 16, 0x0808, 16, 0xE00D));
  });
}

TEST_F(Profiles, GiveChannel0ThePayloadTypeAndPacketTimeOfTheCall) {
  with_fifos([&] {
    const std::pair<int, int> types[] = {{0x51, 4}, {0x44, 18}, {9, 0},      {8, 8},
                                         {0x0C, 2}, {0x60, 9},  {0xCB, 116}, {0x77, 0}};
    for (const auto& [codec, payload_type] : types) {
      // Nearly all of these codecs are unusable under the defaults, yet the record takes the
      // payload type of the codec asked for, not that of the fallback sent. The unknown 0x77 gives
      // 0.
      entries({}, codec, 30);
      EXPECT_EQ(channel_record(0).payload_type, payload_type) << codec;
      EXPECT_EQ(channel_record(0).packet_time, 30);
    }
    // Clearing the field first makes a stray write visible: if the call for channel 1 touched this
    // record, 40 would appear.
    channel_record(0).packet_time = 0;
    dsp_profile_define(1, 0x44, 40, 101);
    taken();
    EXPECT_EQ(channel_record(0).packet_time, 0) << "channel 1 is not the call's";
  });
}

// A packet time that the codec accepts scales the size: 0x44 has 8 bits per millisecond, so 50 ms
// give 400. One it does not accept, such as 15 or 90, gives 240, the size for 30 ms. The default
// therefore differs from that of the profile, where 0x44 falls back to the value for 20 ms. An
// unknown codec gives 1920.
TEST(FrameSizes, AreTheBitsOfOnePacketOrTheCodecsOwn) {
  const struct {
    int codec;
    int packet_ms;
    int bits;
  } cases[] = {
      {0x44, 10, 80},  {0x44, 50, 400}, {0x44, 80, 640},  {0x44, 90, 240},  {0x44, 15, 240},
      {0x44, 0, 240},  {9, 10, 640},    {9, 20, 1280},    {9, 30, 1920},    {9, 40, 1920},
      {8, 20, 1280},   {8, 25, 1920},   {0x60, 20, 1280}, {0x60, 60, 1920}, {0x0C, 10, 320},
      {0x0C, 30, 960}, {0x0C, 40, 960}, {0x51, 30, 192},  {0x51, 60, 384},  {0x51, 20, 192},
      {0xCB, 20, 304}, {0xCB, 30, 304}, {0x77, 20, 1920}, {0xE0, 20, 1920},
  };
  for (const auto& [codec, packet_ms, bits] : cases) {
    EXPECT_EQ(get_vifsize_from_ptime(codec, packet_ms), bits) << codec << " at " << packet_ms;
  }
}

TEST_F(CommandLog, EncodeConfigTakesTheCodecOfThePayloadType) {
  with_fifos([&] {
    const struct {
      int payload_type;
      std::uint16_t codec;
      std::uint16_t bits;
    } cases[] = {{0, 9, 1280},    {2, 0x0C, 640},  {4, 0x51, 192},   {8, 8, 1280},
                 {9, 0x60, 1280}, {18, 0x44, 160}, {116, 0xCB, 304}, {3, 9, 1280}};
    // The bits are those of the frame sizes above at 20 ms: 160 for 0x44, but 192 for 0x51, which
    // does not accept 20 ms. The unknown payload type 3 is sent unchanged, with codec 9 in its
    // place.
    for (const auto& [payload_type, codec, bits] : cases) {
      dsp_encode_config(0, payload_type, 20);
      EXPECT_THAT(taken(),
                  ElementsAre(command(
                      2060, {0x0E, 1, 0, codec, static_cast<std::uint16_t>(payload_type), bits})))
          << payload_type;
    }
  });
}

TEST_F(CommandLog, TheDeveloperCommandSendsWhatItIsTyped) {
  with_fifos([&] {
    const auto typed = [](std::initializer_list<std::string_view> words) {
      const std::vector<std::string_view> argv(words);
      dsp_cmd_proc(argv);
    };
    // The echo canceller and AGC lines wrap their command in this pair, as a path's set-up does;
    // the gain, show and tone lines send theirs bare.
    const Command start = command(1049, {1, 1});
    const Command end = command(1049, {1, 2});
    // "aer" sends all fourteen parameters under a fixed mask, while "aerc" sets the one bit of the
    // parameter it names: aer_rx_dg is bit 6, so the mask is 0x0040 and -7 lands in word 8 as
    // 0xFFF9. An unknown name still sends the brackets, with nothing between them.
    const struct {
      std::initializer_list<std::string_view> line;
      std::vector<Command> expected;
    } cases[] = {
        {{"dsp", "show", "error"}, {command(2067, {0, 1, 0})}},
        {{"dsp", "show", "vqm"}, {command(2067, {0, 0x1000, 0})}},
        {{"dsp", "show", "mag"}, {command(2067, {2, 0, 0})}},
        {{"dsp", "show", "network"}, {command(2067, {4, 0, 0})}},
        {{"dsp", "show", "reset"}, {command(2067, {0, 0, 1})}},
        {{"dsp", "show", "gain"}, {command(87, {15, 0})}},
        {{"dsp", "show", "agc"}, {command(1052, {1})}},
        {{"dsp", "gain", "1", "2", "3", "-4"}, {command(62, {15, 1, 2, 3, 0xFFFC, 0, 0, 0})}},
        {{"dsp", "agc", "2", "32500", "20"}, {start, command(1047, {7, 2, 32500, 20}), end}},
        {{"dsp", "aer", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"},
         {start,
          command(2056,
                  zeros_after({2, 0x2345, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 29)),
          end}},
        {{"dsp", "aerc", "nlp_clip", "5"},
         {start, command(2056, zeros_after({2, 0x0002, 0, 5}, 29)), end}},
        {{"dsp", "aerc", "aer_rx_dg", "-7"},
         {start, command(2056, zeros_after({2, 0x0040, 0, 0, 0, 0, 0, 0, 0xFFF9}, 29)), end}},
        {{"dsp", "aerc", "rx_linear_thresh", "9"},
         {start,
          command(2056, zeros_after({2, 0x2000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 29)),
          end}},
        {{"dsp", "aerc", "no_such_field", "9"}, {start, end}},
        {{"dsp", "tone", "off"}, {command(9, {0x1001})}},
    };
    for (const auto& [line, expected] : cases) {
      typed(line);
      EXPECT_THAT(taken(), ElementsAreArray(expected))
          << *(line.begin() + 1) << " " << *(line.begin() + 2);
    }

    // The sidetone is set in the codec's registers and not by a DSP command, so these lines are
    // checked there instead of in the log.
    typed({"dsp", "sidetone", "on"});
    EXPECT_EQ(codec_register(0x344), 0x80 + 3 * 8 + 7);
    EXPECT_EQ(codec_register(0x3C4), 0x80 + 3 * 8 + 7);
    typed({"dsp", "sidetone", "off"});
    EXPECT_EQ(codec_register(0x344), 0xBF);
    EXPECT_EQ(codec_register(0x3C4), 0xBF);
  });
}

}  // namespace
}  // namespace orv
