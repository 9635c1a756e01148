// The gains of every volume step of each path and far end, as the DSP's echo canceller and gain
// control receive them, with the extra gains that the shell sets.
#include <gmock/gmock.h>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/channel/gain_tables.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/support/shell_routine.h"

namespace orv {
namespace {

using testing::ElementsAreArray;

struct Receive {
  int analog, digital, clip, clt, threshold;
};

// By receive step.
constexpr Receive kHandsetReceive[] = {{-15, 0, 3, 32767, -32768}, {-12, 0, 3, 32767, -32768},
                                       {-9, 0, 3, 32767, -32768},  {-6, 0, 3, 32767, -32768},
                                       {-3, 0, 3, 32767, -32768},  {-3, 4, 3, 32767, -32768},
                                       {-3, 8, 5, 32767, -32768},  {-3, 12, 5, 32767, -32768}};
constexpr Receive kSpeakerReceive[] = {
    {-27, 0, 3, 500, 16000}, {-24, 0, 3, 500, 16000}, {-21, 0, 3, 500, 16000},
    {-18, 0, 3, 500, 16000}, {-15, 0, 3, 325, 16000}, {-12, 0, 3, 325, 16000},
    {-9, 0, 5, 325, 16000},  {-6, 0, 5, 325, 16000},  {-6, 4, 5, 300, 16000},
    {-6, 7, 7, 300, 16000},  {-6, 10, 7, 300, 16000}, {-6, 13, 7, 300, 16000},
    {-6, 16, 7, 300, 16000}, {-6, 19, 7, 300, 16000}, {-6, 22, 7, 300, 16000},
    {-6, 25, 7, 300, 16000}};

struct Transmit {
  int analog, digital;
};

// By transmit step.
constexpr Transmit kHandsetToPstn[] = {{53, -9}, {57, -9}, {60, -9}, {63, -9},
                                       {66, -9}, {69, -9}, {72, -9}, {75, -9}};
constexpr Transmit kHandsetToIpPhone[] = {{45, 0}, {48, 0}, {51, 0}, {54, 0},
                                          {57, 0}, {60, 0}, {63, 0}, {66, 0}};
constexpr Transmit kSpeakerTransmit[] = {{63, 0}, {66, 0}, {69, 0}, {72, 0},
                                         {75, 0}, {78, 0}, {81, 0}, {84, 0}};

std::uint16_t u(int value) {
  return static_cast<std::uint16_t>(value);
}

/// The echo canceller's whole set-up for a path, or only the words that a volume change sets.
Words echo_canceller(bool speaker, const Receive& rx, const Transmit& tx, bool whole) {
  if (!whole) {
    Words words{2,
                0x214E,
                0,
                u(rx.clip),
                u(rx.clt),
                u(tx.digital),
                0,
                0,
                u(rx.digital),
                0,
                u(rx.analog),
                0,
                0,
                0,
                0,
                u(rx.threshold)};
    words.resize(29);
    return words;
  }
  return {2,
          0x3FFF,
          u(speaker ? 200 : 20),
          u(rx.clip),
          u(rx.clt),
          u(tx.digital),
          0x0008,
          u(speaker ? 0x2001 : 0x8000),
          u(rx.digital),
          u(tx.analog),
          u(rx.analog),
          0x1504,
          0x1504,
          u(speaker ? 20 : 30),
          10,
          u(rx.threshold),
          0x0FF0,
          0,
          1600,
          u(speaker ? -70 : -60),
          900,
          1,
          u(speaker ? 4 : -11),
          10,
          700,
          1,
          0,
          0,
          0};
}

/// Channel 0 open, on the PSTN, with its steps and extra gains put back afterwards.
class Gains : public CommandLog {
 protected:
  ~Gains() override {
    channel_record(0) = record_;
    std::tie(HandSet_tx_dg, HandSet_rx_dg, Speaker_tx_dg, Speaker_rx_dg) = extra_;
  }

  void with_open_channel(const std::function<void()>& body) {
    with_fifos([&] {
      app_set_dsp_status(0, ChannelState::IDLE);
      app_phone_control(0, AUDIO_PATH_HANDSET, false);  // The first call sets the steps.
      main_mcb.mcb_mute = main_mcb.mcb_hook_off = false;
      multi_ring_on = false;
      taken();
      body();
    });
  }

  /// The echo canceller's and the gain control's commands of one path set-up or volume change.
  std::pair<Words, Words> sent_gains() {
    Words echo;
    Words gain;
    for (const Command& each : taken()) {
      if (each.code == 2056) echo = each.payload;
      if (each.code == 62) gain = each.payload;
    }
    return {echo, gain};
  }

 private:
  app_channel_rec record_ = channel_record(0);
  std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t> extra_{
      HandSet_tx_dg, HandSet_rx_dg, Speaker_tx_dg, Speaker_rx_dg};
};

TEST_F(Gains, EveryReceiveAndTransmitStepOfEachPathAndFarEndHasItsRows) {
  with_open_channel([&] {
    const struct {
      const char* name;
      AudioPath path;
      int far_end;
      std::span<const Receive> receive;
      std::span<const Transmit> transmit;
      int extra_rx;
    } paths[] = {
        {"handset to the PSTN", AUDIO_PATH_HANDSET, 0, kHandsetReceive, kHandsetToPstn, 0},
        {"handset to an IP phone", AUDIO_PATH_HANDSET, 1, kHandsetReceive, kHandsetToIpPhone, 0},
        {"speaker to the PSTN", AUDIO_PATH_SPEAKER, 0, kSpeakerReceive, kSpeakerTransmit, -5},
        {"speaker to an IP phone", AUDIO_PATH_SPEAKER, 1, kSpeakerReceive, kSpeakerTransmit, -5},
    };
    for (const auto& [name, path, far_end, receive, transmit, extra_rx] : paths) {
      const bool speaker = path == AUDIO_PATH_SPEAKER;
      main_mcb.mcb_far_end_device = far_end;
      for (std::size_t rx = 0; rx < receive.size(); ++rx) {
        for (std::size_t tx = 0; tx < transmit.size(); ++tx) {
          SCOPED_TRACE(testing::Message() << name << ", receive " << rx << ", transmit " << tx);
          app_channel_rec& record = channel_record(0);
          (speaker ? record.spk_rx_vol : record.hs_rx_vol) = rx;
          record.tx_vol = tx;
          const Words gain_control{
              15, 0, u(extra_rx), u(transmit[tx].analog), u(receive[rx].analog), 0, 0, 0};

          app_phone_control(0, path, false);
          const auto [echo, gain] = sent_gains();
          EXPECT_THAT(echo,
                      ElementsAreArray(echo_canceller(speaker, receive[rx], transmit[tx], true)));
          EXPECT_THAT(gain, ElementsAreArray(gain_control));

          dsp_volume_control(0, path, rx);
          const auto [volume_echo, volume_gain] = sent_gains();
          EXPECT_THAT(volume_echo,
                      ElementsAreArray(echo_canceller(speaker, receive[rx], transmit[tx], false)));
          EXPECT_THAT(volume_gain, ElementsAreArray(gain_control));
        }
      }
    }
  });
}

TEST_F(Gains, TheShellSetsEachExtraGainOfItsOwnPathAndDirection) {
  with_open_channel([&] {
    // The extra transmit and receive gains of the handset and of the speaker after each routine.
    const struct {
      const char* routine;
      int value;
      std::array<int, 4> gains;
    } steps[] = {
        {"set_hs_tx_dg", 6, {6, 0, 0, -5}},
        {"set_hs_rx_dg", 2, {6, 2, 0, -5}},
        {"set_hf_tx_dg", 3, {6, 2, 3, -5}},
        {"set_hf_rx_dg", -4, {6, 2, 3, -4}},
    };
    for (const auto& [routine, value, gains] : steps) {
      tests::call_routine(routine, {{.number = value}});
      for (const AudioPath path : {AUDIO_PATH_HANDSET, AUDIO_PATH_SPEAKER}) {
        const std::size_t first = path == AUDIO_PATH_HANDSET ? 0 : 2;
        app_phone_control(0, path, false);
        const Words gain = sent_gains().second;
        ASSERT_EQ(gain.size(), 8U);
        EXPECT_EQ(gain[1], u(gains[first])) << "transmit of " << path << " after " << routine;
        EXPECT_EQ(gain[2], u(gains[first + 1])) << "receive of " << path << " after " << routine;
      }
    }
  });
}

}  // namespace
}  // namespace orv
