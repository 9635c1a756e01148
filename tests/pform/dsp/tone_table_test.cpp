// The ring sounds, the loudness of each volume step and the call server's tone list, as the DSP
// receives them and as the shell shows them.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "host/program/events.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/tone/sounds.h"
#include "pform/application/dsp/tone/tone_tables.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/task.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/pform/dsp/trace_key.h"
#include "tests/support/console_listener.h"
#include "tests/support/new_program.h"
#include "tests/support/shell_routine.h"
#include "tests/support/trace_lines.h"

namespace orv {
namespace {

using tests::trace_lines;

using testing::ElementsAre;
using testing::ElementsAreArray;

using tests::Console;

// Each segment word is a sum: 0x1000, a frequency mask from 0x0100 up, and a length in the low
// byte. A repeat word starts from 0x3000, which by itself means without end; a number added to it
// is the count of plays less one, so three plays are 0x3002.
constexpr std::uint16_t kSegment = 0x1000;
constexpr std::uint16_t kForEver = 0x3000;
constexpr std::uint16_t kEnd = 0x5000;
// Stands at index 8 of a payload, between the levels and the segments. The later commands of the
// same ring have 0x0001 there instead.
constexpr std::uint16_t kFirstToTelephone = 0x1001;

/// A segment shorter than a second, with the frequencies of `mask`.
std::uint16_t segment(std::uint16_t mask, unsigned ms) {
  // The length is in units of 5 ms, rounded up: 42 ms gives (42 + 4) / 5 = 9, so with the mask
  // 0x0100 the word is 0x1109. With `ms` below 1000 the quotient is at most 200, which fits the
  // low byte and stays clear of the mask.
  return static_cast<std::uint16_t>(kSegment + mask + (ms + 4) / 5);
}

/// A segment of any length: whole seconds first, then the rest.
void add_segment(Words& words, std::uint16_t mask, unsigned ms) {
  if (ms < 1000) {
    words.push_back(segment(mask, ms));
    return;
  }
  // Above 200 units the low byte goes on in whole seconds: 0xC7 + 1 = 0xC8 = 200 units is one
  // second, 0xC9 is two and 0xCB is four. So 1500 ms of silence becomes 0x10C8 and then 0x1064, as
  // (500 + 4) / 5 = 100.
  words.push_back(static_cast<std::uint16_t>(kSegment + mask + 0xC7 + ms / 1000));
  // A remainder of 0 gets no word, so 2000 ms of silence is the single word 0x10C9.
  if (ms % 1000 != 0) words.push_back(segment(mask, ms % 1000));
}

// Frequency i sounds alone for ms[i]. Entries from `count` on are 0, so the sum of all three times
// is the length of one sweep. An entry inside `count` may be 0 as well: the row of 400 Hz for 500
// ms still yields two segment words, the second of no length.
struct RingSound {
  unsigned count;
  std::array<std::uint16_t, 3> hertz;
  std::array<unsigned, 3> ms;
};

constexpr RingSound kRingSounds[] = {
    {2, {300, 400, 0}, {42, 42, 0}},    {2, {400, 600, 0}, {32, 32, 0}},
    {2, {800, 1000, 0}, {100, 100, 0}}, {2, {800, 1000, 0}, {62, 62, 0}},
    {2, {300, 600, 0}, {62, 62, 0}},    {2, {600, 1000, 0}, {62, 62, 0}},
    {2, {300, 800, 0}, {62, 62, 0}},    {2, {400, 1000, 0}, {62, 62, 0}},
    {2, {885, 625, 0}, {78, 70, 0}},    {2, {800, 600, 0}, {60, 60, 0}},
    {2, {400, 0, 0}, {500, 0, 0}},      {2, {500, 0, 0}, {30, 18, 0}},
    {3, {350, 500, 650}, {42, 42, 42}}, {3, {450, 600, 750}, {42, 42, 42}},
    {3, {350, 550, 750}, {42, 42, 42}}, {3, {400, 600, 800}, {42, 42, 42}},
};

// By volume step.
constexpr std::uint16_t kRingLevels[] = {6538, 8231, 10362, 13045, 16422, 20675, 26028, 32767};
// Appears solely in the line that kp_gen_ring_on prints, while the payload's level comes from
// kRingLevels. The numbers are not the steps themselves: step 2 prints 3 and step 7 prints 9.
constexpr unsigned kActualRingVolumes[] = {0, 1, 3, 4, 5, 6, 7, 9};
// The beep and key-click tables agree from step 3 on, so only steps 0 to 2 would reveal that one
// had been taken for the other.
constexpr std::uint16_t kBeepLevels[] = {327, 654, 823, 1304, 1642, 2067, 2603, 3277};
constexpr std::uint16_t kKeyClickLevels[] = {654, 823, 1036, 1304, 1642, 2067, 2603, 3277};

/// The sound swept for ever at `level`: each frequency alone, in turn, for its time.
Words endless_sweep(const RingSound& sound, std::uint16_t level) {
  // Words 0 to 3 hold the frequencies and 4 to 7 their levels. Sound 0 at 32767 gives 300, 400, 0,
  // 0, 32767, 32767, 0, 0, 0x1001, 0x1109, 0x1209, 0x3000, 0.
  Words words{sound.hertz[0], sound.hertz[1], sound.hertz[2], 0, 0, 0, 0, 0, kFirstToTelephone};
  for (unsigned i = 0; i < sound.count; ++i) {
    words[4 + i] = level;
    // The mask bit moves up one place for each frequency, 0x0100, 0x0200, 0x0400, which is what
    // makes each sound alone.
    words.push_back(segment(static_cast<std::uint16_t>(0x0100U << i), sound.ms[i]));
  }
  // The cadence test cuts off exactly these two words to put a counted repeat in their place, so a
  // change to this tail must be matched there.
  words.insert(words.end(), {kForEver, 0});
  return words;
}

/// Puts back what the tests change of the channel's steps, the dialect and the key-click switch.
class Sounds : public CommandLog {
 protected:
  // These are globals that later tests read, so they must go back even when an assertion has ended
  // the test early; the destructor runs in that case too.
  ~Sounds() override {
    channel_record(0) = record_;
    kp_mcb.protocol = protocol_;
    set_keytone_onoff(keytone_);
  }

  Console console_;

 private:
  // The three values are copied while the fixture is constructed, before a test body can write
  // them. The record is kept whole, so the ring sound and the receive volumes go back along with
  // the ring steps.
  app_channel_rec record_ = channel_record(0);
  kp_protocol protocol_ = kp_mcb.protocol;
  int keytone_ = get_keytone_onoff();
};

TEST_F(Sounds, EachRingSoundSweepsItsFrequenciesForTheirTimes) {
  with_fifos([&] {
    channel_record(0).ring_vol = 7;
    for (unsigned row = 0; row < std::size(kRingSounds); ++row) {
      // With `true` as the fourth argument the sweep goes out as one endless command; the cadence
      // test passes `false` and gets one command for each pair.
      EXPECT_EQ(kp_gen_ring_on(0, row, 0, true, false), 1);
      const std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 1U) << "sound " << row;
      EXPECT_EQ(sent[0].code, 10) << "sound " << row;
      EXPECT_THAT(sent[0].payload, ElementsAreArray(endless_sweep(kRingSounds[row], 32767)))
          << "sound " << row;
    }
  });
}

// Times in milliseconds, played as on[0], off[0], on[1], off[1] and so forth; entries from `pairs`
// on are unused. Their sum is the ring's period: row 2 has 200 + 200 + 200 + 200 + 200 + 4000 =
// 5000.
struct Cadence {
  unsigned pairs;
  std::array<unsigned, 4> on;
  std::array<unsigned, 4> off;
};

constexpr Cadence kCadences[] = {
    {1, {1000}, {2000}},
    {1, {1000}, {3000}},
    {3, {200, 200, 200}, {200, 200, 4000}},
    {2, {400, 400}, {200, 4000}},
    {3, {400, 400, 400}, {200, 200, 2000}},
    {2, {400, 400}, {200, 2000}},
    {1, {1000}, {1000}},
    {1, {3000}, {1000}},
    {2, {400, 400}, {200, 3000}},
    {1, {1000}, {2000}},
    {4, {400, 400, 400, 400}, {200, 200, 200, 1000}},
    {1, {1000}, {4000}},
    {2, {600, 200}, {200, 4000}},
    {2, {300, 300}, {400, 2000}},
    {2, {300, 300}, {400, 3000}},
    {2, {300, 300}, {400, 4000}},
    {1, {1000}, {0}},
};

// Each pair of the cadence plays as many whole sweeps as fit in its time on, then its time off.
TEST_F(Sounds, EachCadenceOfEachRingSoundPlaysTheWholeSweepsOfItsPairs) {
  with_fifos([&] {
    channel_record(0).ring_vol = 0;
    for (unsigned sound_row = 0; sound_row < std::size(kRingSounds); ++sound_row) {
      const RingSound& sound = kRingSounds[sound_row];
      // The unused third time is 0, so the sum also holds for sounds of two frequencies: sound 0
      // has a sweep of 84 ms.
      const unsigned sweep = sound.ms[0] + sound.ms[1] + sound.ms[2];
      for (unsigned row = 0; row < std::size(kCadences); ++row) {
        const Cadence& cadence = kCadences[row];
        EXPECT_EQ(kp_gen_ring_on(0, sound_row, row, false, false), 1);
        const std::vector<Command> sent = taken();
        ASSERT_EQ(sent.size(), cadence.pairs) << "sound " << sound_row << ", cadence " << row;
        for (unsigned pair = 0; pair < cadence.pairs; ++pair) {
          Words expected = endless_sweep(sound, kRingLevels[0]);
          // Drops the endless repeat and the closing 0, and keeps the head and one sweep for the
          // counted repeat to follow.
          expected.resize(expected.size() - 2);
          // Each pair is a command of its own, and only the first has the 0x1000 bit in its start
          // word.
          if (pair != 0) expected[8] = 0x0001;
          // The base is 0x3000 less one because the sweep already written is the first play. With
          // 1000 ms on and a sweep of 84 ms, the integer division gives 11 plays, so the word is
          // 0x300A.
          expected.push_back(static_cast<std::uint16_t>(0x2FFF + cadence.on[pair] / sweep));
          // The 76 ms that 11 sweeps of 84 ms leave over from a second are not added to the
          // silence. The last cadence has no time off and so gets no silent segment.
          if (cadence.off[pair] != 0) add_segment(expected, 0, cadence.off[pair]);
          expected.push_back(0);
          EXPECT_THAT(sent[pair].payload, ElementsAreArray(expected))
              << "sound " << sound_row << ", cadence " << row << ", pair " << pair;
        }
      }
    }
  });
}

TEST_F(Sounds, EachRingVolumeStepHasItsLevelAndTheCallWaitingRingTheOffHookStep) {
  with_fifos([&] {
    const RingSound& sound = kRingSounds[12];
    for (unsigned step = 0; step < 8; ++step) {
      for (const bool call_waiting : {false, true}) {
        app_channel_rec& record = channel_record(0);
        // The step that is not in use is 7 less the one that is. As 7 is odd, the two are never
        // equal, so a level taken from the wrong field fails the test.
        record.ring_vol = call_waiting ? 7 - step : step;
        record.off_ring_vol = call_waiting ? step : 7 - step;
        // Clears earlier output, so that the comparison below sees the line of this one call.
        console_.take();
        EXPECT_EQ(kp_gen_ring_on(0, 12, 0, true, call_waiting), 1);
        const std::vector<Command> sent = taken();
        ASSERT_EQ(sent.size(), 1U);
        EXPECT_THAT(sent[0].payload, ElementsAreArray(endless_sweep(sound, kRingLevels[step])))
            << "step " << step << (call_waiting ? ", call waiting" : "");
        // The line gives ring_vol and its entry in both cases. With call waiting at step 0 it
        // shows ring_volume = 7 and actual_vol = 9, while the payload has the off-hook level 6538.
        EXPECT_EQ(console_.take(),
                  "kp_gen_ring_on... ring_volume = " + std::to_string(record.ring_vol) +
                      ", actual_vol = " + std::to_string(kActualRingVolumes[record.ring_vol]) +
                      "\n")
            << "step " << step << (call_waiting ? ", call waiting" : "");
      }
    }
  });
}

TEST_F(Sounds, EachBeepStepHasItsLevel) {
  with_fifos([&] {
    for (unsigned step = 0; step < 8; ++step) {
      // A count of 0 is endless. A count of 1 needs no repeat word, since the segments play once
      // anyway. A count of 3 becomes 0x3002, two plays more after the first.
      for (const auto& [repeats, repeat_words] :
           {std::pair{0U, Words{kForEver}}, {1U, Words{}}, {3U, Words{kForEver + 2}}}) {
        EXPECT_EQ(kp_gen_beep_on(1, repeats, step), 1);
        const std::vector<Command> sent = taken();
        ASSERT_EQ(sent.size(), 1U);
        // The low digit is the channel plus one: 0x0802 here, and 0x0801 for channel 0.
        EXPECT_EQ(sent[0].channel_word, 0x0802) << "channel 1";
        // There is one frequency, yet words 4 and 5 both hold the level; the mask 0x0100 picks the
        // first frequency alone. The two segments are 0x1114 and 0x1014, 20 units of 5 ms each.
        Words expected{1000,
                       0,
                       0,
                       0,
                       kBeepLevels[step],
                       kBeepLevels[step],
                       0,
                       0,
                       kFirstToTelephone,
                       segment(0x0100, 100),
                       segment(0, 100)};
        expected.insert(expected.end(), repeat_words.begin(), repeat_words.end());
        // Beeps, key clicks and call progress tones close with 0x5000 and 0, while a ring's
        // payload has the 0 alone.
        expected.insert(expected.end(), {kEnd, 0});
        EXPECT_THAT(sent[0].payload, ElementsAreArray(expected))
            << "step " << step << ", " << repeats << " repeats";
      }
    }
  });
}

TEST_F(Sounds, EachKeyClickStepHasItsLevelAndTheSwitchSilencesOnlyTheKpDialect) {
  with_fifos([&] {
    // The segment 0x11C8 is 0x1000 + 0x0100 + 200 units of 5 ms. No silent segment follows it, so
    // the repeats join into one unbroken tone.
    const auto click = [](std::uint16_t level) {
      // A second of 1000 Hz, for ever.
      return Words{1000, 0, 0, 0, level, level, 0, 0, kFirstToTelephone, 0x11C8, kForEver, kEnd, 0};
    };
    for (const kp_protocol protocol : {PROTOCOL_KP, PROTOCOL_HXR}) {
      kp_mcb.protocol = protocol;
      for (const int on : {1, 0}) {
        set_keytone_onoff(on);
        // The return value has to agree with what was sent: 1 with one command, 0 with none.
        const bool sounds = on == 1 || protocol == PROTOCOL_HXR;
        for (unsigned step = 0; step < 8; ++step) {
          EXPECT_EQ(kp_gen_keytone_on(1, step), sounds ? 1 : 0);
          const std::vector<Command> sent = taken();
          if (!sounds) {
            EXPECT_TRUE(sent.empty()) << "the switch is off";
            continue;
          }
          ASSERT_EQ(sent.size(), 1U);
          EXPECT_THAT(sent[0].payload, ElementsAreArray(click(kKeyClickLevels[step])))
              << "step " << step << (protocol == PROTOCOL_HXR ? ", HXR" : ", KP");
        }
        // The table has steps 0 to 7, so step 8 is the first that must be turned down, in both
        // dialects and with the switch on or off.
        EXPECT_EQ(kp_gen_keytone_on(1, 8), 0) << "a step beyond the table";
        EXPECT_TRUE(taken().empty());
      }
    }
    // The shell reads the switch as 1 or 0, and takes any number but 0 as on.
    for (const auto& [set, shown] : {std::pair{0, 0}, {7, 1}, {0, 0}, {1, 1}}) {
      tests::call_numbers("set_keytone_onoff", {set});
      EXPECT_EQ(tests::call_number("get_keytone_onoff", {}), shown) << set;
    }
  });
}

/// The tone task running in a program of its own, since its queue and timer outlive an executive,
/// with both channels open and its trace shown.
class ToneTask : public Sounds {
 protected:
  void with_tone_task(const std::function<void()>& body) {
    tests::in_a_new_program([&] {
      with_fifos([&] {
        // This makes the executive anew, so it must come before the task is created on it. Having
        // the key first also lets the test see the task's trace from its start.
        main_mcb.mcb_spy_dsptone = start_with_trace_key("DSPTONE", SPY_INFO);
        dsptone_task_create();
        // Gives the new task a tick to make its queue; a request that came before the queue would
        // be dropped.
        port::taskDelay(1);
        // Requests for a closed channel are refused, so both must be open before the body sends
        // one.
        app_set_dsp_status(0, ChannelState::IDLE);
        app_set_dsp_status(1, ChannelState::IDLE);
        main_mcb.mcb_hook_off = main_mcb.mcb_headset = false;
        // Throws away the commands of the setup, so that counts and indexes in the body begin with
        // its own requests.
        taken();
        body();
      });
    });
  }

  // Holds the same periods measured in two ways, by the clock when the commands came and by the
  // times in the trace, so that a test can check each against its table.
  struct Played {
    /// The ticks from the start of each period to the next.
    std::vector<std::uint32_t> gaps;
    /// The periods that the trace gives, in milliseconds.
    std::vector<unsigned> traced_ms;
    std::string printed;
    std::vector<Command> tones;
  };

  /// What the task does for a request of two periods.
  Played two_periods(const std::function<void()>& request) {
    console_.take();
    request();
    // The longest row has a period of 12 s, so 30 s cover two periods and the command that comes
    // at the end of the second.
    port::taskDelay(30 * kSecond);
    Played played;
    std::vector<std::uint32_t> starts;
    // The ticks run parallel to the commands: at[i] is when sent[i] came.
    const std::vector<std::uint32_t> at = ticks();
    const std::vector<Command> sent = taken();
    for (std::size_t i = 0; i < sent.size(); ++i) {
      // A command of code 9 comes at the start of each period and once more when the last one
      // ends. Two periods therefore leave three of them, which make two gaps. Code 10 carries the
      // sound itself.
      if (sent[i].code == 9) starts.push_back(at[i]);
      if (sent[i].code == 10) played.tones.push_back(sent[i]);
    }
    for (std::size_t i = 1; i < starts.size(); ++i)
      played.gaps.push_back(starts[i] - starts[i - 1]);
    const std::string traced = played.printed = console_.take();
    constexpr std::string_view kRepeat = "DSPTONE: timer_repeat_time(";
    // Each search resumes behind the last match, and stoul stops at the closing bracket, so
    // "timer_repeat_time(400)" gives 400. The loop ends when find returns npos.
    for (std::size_t from = 0; (from = traced.find(kRepeat, from)) != std::string::npos;) {
      from += kRepeat.size();
      played.traced_ms.push_back(std::stoul(traced.substr(from)));
    }
    return played;
  }

  static constexpr std::uint32_t kSecond = 500;
};

/// A period of `ms` on the 500 ticks a second of the clock.
std::uint32_t ticks_of(unsigned ms) {
  // Multiplying comes first because 400 / 1000 would already be 0 in integers: 400 ms is 200000 /
  // 1000 = 200 ticks.
  return ms * 500 / 1000;
}

TEST_F(ToneTask, EachRingCadenceRepeatsAfterItsTimesOnAndOff) {
  with_tone_task([&] {
    channel_record(0).ring_freq = 10;
    for (unsigned row = 0; row < std::size(kCadences); ++row) {
      const Cadence& cadence = kCadences[row];
      unsigned period = 0;
      for (unsigned pair = 0; pair < cadence.pairs; ++pair) {
        period += cadence.on[pair] + cadence.off[pair];
      }
      const Played played = two_periods([&] { kp_ring_on(0, row, 2); });
      EXPECT_THAT(played.gaps, ElementsAreArray({ticks_of(period), ticks_of(period)}))
          << "cadence " << row;
      EXPECT_THAT(played.traced_ms, ElementsAreArray({period, period})) << "cadence " << row;
      // A ring sends one command for each pair, so row 10 with its four pairs sends eight tones in
      // two periods of 3200 ms.
      EXPECT_EQ(played.tones.size(), 2 * cadence.pairs) << "cadence " << row;
      // The ring is ended and its last commands are dropped before the next row, or a late stop
      // could be counted among the next row's period starts.
      kp_ring_off(0);
      port::taskDelay(2);
      taken();
    }
  });
}

TEST_F(ToneTask, EachToneRepeatsAfterItsTimes) {
  // Each entry is the sum of a row's on and off times: row 3 has 4 x 100 = 400 and row 9 has 2 x
  // (500 + 3500) = 8000. The table has 18 rows, two more than the shell lists.
  constexpr unsigned kPeriods[] = {2500, 2000,  1000, 400,  2500, 2500, 8000, 12000, 200,
                                   8000, 12000, 1000, 8000, 1000, 1000, 1000, 200,   1000};
  with_tone_task([&] {
    for (unsigned row = 0; row < std::size(kPeriods); ++row) {
      const Played played = two_periods([&] { kp_tone_on(0, row, 2); });
      EXPECT_THAT(played.gaps, ElementsAreArray({ticks_of(kPeriods[row]), ticks_of(kPeriods[row])}))
          << "row " << row;
      EXPECT_THAT(played.traced_ms, ElementsAreArray({kPeriods[row], kPeriods[row]}))
          << "row " << row;
      // Both bursts of a tone fit in one command, unlike the pairs of a ring, so there is one for
      // each period.
      EXPECT_EQ(played.tones.size(), 2U) << "row " << row;
    }
  });
}

// Each request is traced with its channel and row, and the task traces each sound that it starts
// with its kind, row and periods, each period with its time, and each period's end with the
// periods that were left. The end of a period of the second ring names its channel.
TEST_F(ToneTask, TracesEachRequestSoundAndPeriod) {
  with_tone_task([&] {
    EXPECT_THAT(console_.take(), testing::Not(testing::HasSubstr("Failed")))
        << "the task, its queue and its timer are made";
    // Two periods of 400 ms end within the second that follows. The tone thus finishes by itself,
    // and no timer is left to stop when the ring begins.
    kp_tone_on(0, 3, 2);
    port::taskDelay(kSecond);
    // An endless ring, stopped after 10 ticks of its 3000 ms period. No TIMER_EVENT appears for
    // it, and the stop shows as the line "Timeout".
    kp_ring_on(0, 5, 0);
    port::taskDelay(10);
    kp_ring_off(0);
    kp_offhook_ring_on(1, 2, 2);
    // Cadence 2 lasts 5000 ms, so six seconds see one period end and leave the second running for
    // kp_tone_off to stop.
    port::taskDelay(6 * kSecond);
    kp_tone_off(1);
    kp_beep_on(0, 3);
    kp_tone_dtmf(0, true);
    port::taskDelay(10);
    const std::string printed = console_.take();
    // The type is 2 for a tone and 4 for either kind of ring. The count at a period's end still
    // includes the period that has just ended, so a request of two shows 2 and then 1.
    EXPECT_THAT(trace_lines(printed),
                ElementsAre("DSPAPI:TCID(0) TONE ON = 3.",
                            "DSPTONE: (START) : tone_type(2), tone_index(3), tone_count(2)",
                            "DSPTONE: timer_repeat_time(400)", "DSPTONE: ToneTimer Timer run",
                            "DSPTONE: TIMER_EVENT: tone_type(2), tone_index(3), tone_count(2)",
                            "DSPTONE: timer_repeat_time(400)", "DSPTONE: ToneTimer Timer run",
                            "DSPTONE: TIMER_EVENT: tone_type(2), tone_index(3), tone_count(1)",
                            "DSPAPI:TCID(0) RING ON = 5.",
                            "DSPTONE: (START) : tone_type(4), tone_index(5), tone_count(0)",
                            "DSPTONE: timer_repeat_time(3000)", "DSPTONE: ToneTimer Timer run",
                            "DSPAPI:TCID(0) RING OFF.",
                            "[TONE]: ring off. dsp volume control reconfig to before setting.",
                            "DSPTONE: ToneTimer Timeout", "DSPAPI:TCID(1) OFFHOOK RING ON = 2.",
                            "DSPTONE: (START) : tone_type(4), tone_index(2), tone_count(2)",
                            "DSPTONE: timer_repeat_time(5000)", "DSPTONE: ToneTimer Timer run",
                            "DSPTONE: TIMER_EVENT: tone_type(4), tone_index(2), tone_count(2)",
                            "DSPTONE: timer_repeat_time(5000)", "DSPTONE: ToneTimer Timer run",
                            "DSPAPI:TCID(1) TONE OFF.", "DSPTONE: ToneTimer Timeout",
                            "DSPAPI:TCID(0) BEEP TONE ON = 3.", "DSPAPI:TCID(0) DTMF = 1."));
    // This line is not among those that trace_lines returns, so it is looked for in the raw
    // output.
    EXPECT_THAT(printed, testing::HasSubstr("KPEVENT_TONE_TIMER, tcid = 1\n"));
  });
}

// A request for a closed channel, or for a channel beyond the two, is refused before it reaches
// the task, and plays nothing. Beeps and clicks, which play on channel 1, are refused for a closed
// channel 0 as well.
TEST_F(ToneTask, ARequestForAClosedChannelOrOneBeyondTheTwoIsRefused) {
  with_tone_task([&] {
    const std::function<void(int)> requests[] = {
        [](int channel) { kp_tone_on(channel, 3, 0); },
        [](int channel) { kp_tone_off(channel); },
        [](int channel) { kp_ring_on(channel, 0, 0); },
        [](int channel) { kp_offhook_ring_on(channel, 0, 0); },
        [](int channel) { kp_ring_off(channel); },
        [](int channel) { kp_beep_on(channel, 1); },
        [](int channel) { kp_tone_dtmf(channel, true); },
        [](int channel) { kp_tone_dtmf(channel, false); },
    };
    const auto each_is_refused = [&](int channel) {
      for (std::size_t request = 0; request < std::size(requests); ++request) {
        console_.take();
        requests[request](channel);
        port::taskDelay(10);
        // The refusal must be the sole line. A DSPAPI line would mean that the request had passed
        // the channel check, and a DSPTONE line that it had reached the task.
        EXPECT_THAT(trace_lines(console_.take()),
                    ElementsAre("DSP: Invalid Tone Command(now Close Status)"))
            << "request " << request << " on channel " << channel;
        EXPECT_THAT(taken(), testing::IsEmpty())
            << "request " << request << " on channel " << channel;
      }
    };
    // One past the last channel and one below the first, tried while channels 0 and 1 are both
    // open, so the number alone is the reason for the refusal.
    each_is_refused(2);
    each_is_refused(-1);
    app_set_dsp_status(0, ChannelState::CLOSE);
    each_is_refused(0);

    // Channel 0 is still closed here, so a beep asked for on channel 1 must depend on that
    // channel's own state.
    kp_beep_on(1, 1);
    port::taskDelay(10);
    const std::vector<Command> beep = taken();
    ASSERT_FALSE(beep.empty()) << "channel 1 is open";
    EXPECT_EQ(beep[0].channel_word, 0x0802) << "channel 1 is open";

    app_set_dsp_status(1, ChannelState::CLOSE);
    each_is_refused(1);
  });
}

// Before the task has its queue, a request is traced and then dropped.
TEST_F(Sounds, ARequestBeforeTheTaskHasItsQueueIsDropped) {
  tests::in_a_new_program([&] {
    with_fifos([&] {
      // The executive and the trace key are made, but dsptone_task_create is not called, so there
      // is no queue.
      mvxCreate();
      gw_config_record.spy_level = 0;
      main_mcb.mcb_spy_dsptone = kv_spy_table_add_entry("DSPTONE", SPY_INFO);
      // The channel is open so that the request passes the channel check and gets as far as the
      // queue.
      app_set_dsp_status(0, ChannelState::IDLE);
      console_.take();
      kp_tone_on(0, 3, 0);
      port::taskDelay(10);
      const std::string printed = console_.take();
      EXPECT_THAT(trace_lines(printed),
                  ElementsAre("DSPAPI:TCID(0) TONE ON = 3.", "DSPTONE: Message Queue ID NULL !"));
      EXPECT_THAT(printed, testing::Not(testing::HasSubstr("Queue error"))) << "nothing is posted";
      EXPECT_THAT(taken(), testing::IsEmpty());
    });
  });
}

// Each period of a tone plays its row's cadence for ever, until the period ends: 100 ms of both
// frequencies, 100 ms of silence, twice. The second ring has the call-waiting step in its first
// burst and the ring step in the later ones; a ring of its own has the ring step in every burst.
TEST_F(ToneTask, EachPeriodPlaysTheToneForEverAndLaterBurstsOfTheSecondRingHaveTheRingStep) {
  with_tone_task([&] {
    const Played tone = two_periods([&] { kp_tone_on(0, 3, 2); });
    ASSERT_EQ(tone.tones.size(), 2U);
    for (const Command& each : tone.tones) {
      ASSERT_EQ(each.payload.size(), 16U);
      // Skips the four frequencies and four levels. The word 0x1314 is 0x1000 + 0x0300 + 20 units
      // of 5 ms, both frequencies for 100 ms, and 0x1014 is the silence of the same length.
      EXPECT_THAT(Words(each.payload.begin() + 8, each.payload.end()),
                  ElementsAreArray({0x1001, 0x1314, 0x1014, 0x1314, 0x1014, 0x3000, 0x5000, 0}));
    }

    app_channel_rec& record = channel_record(0);
    record.ring_freq = 10;
    // The two steps are at opposite ends of the table, 32767 and 6538, so the level of a burst
    // tells which of them it used.
    record.ring_vol = 7;
    record.off_ring_vol = 0;
    const Played ring = two_periods([&] { kp_offhook_ring_on(0, 0, 2); });
    ASSERT_EQ(ring.tones.size(), 2U);
    // Cadence 0 has one pair, so each tone here is one period's burst, and word 4 is the level of
    // its first frequency.
    EXPECT_EQ(ring.tones[0].payload.at(4), kRingLevels[0]);
    EXPECT_EQ(ring.tones[1].payload.at(4), kRingLevels[7]);
    kp_ring_off(0);
    port::taskDelay(2);

    const Played own = two_periods([&] { kp_ring_on(0, 0, 2); });
    ASSERT_EQ(own.tones.size(), 2U);
    EXPECT_EQ(own.tones[0].payload.at(4), kRingLevels[7]);
    EXPECT_EQ(own.tones[1].payload.at(4), kRingLevels[7]);
    EXPECT_THAT(own.printed, testing::Not(testing::HasSubstr("KPEVENT_TONE_TIMER")))
        << "only the second ring's periods name their channel";
    kp_ring_off(0);
  });
}

// Periods of 0 and of 255 play until the tone is switched off, well past 256 periods.
TEST_F(ToneTask, AToneOfPeriods0Or255GoesOnUntilItIsSwitchedOff) {
  with_tone_task([&] {
    for (const std::uint8_t periods : {0, 255}) {
      taken();
      kp_tone_on(0, 8, periods);
      // Row 8 has a period of 200 ms, so its bursts start at ticks 0, 100, 200 and so on. Stopping
      // 50 ticks short of the minute leaves 300 of them, the last at tick 29900, and keeps clear
      // of the next at 30000.
      port::taskDelay(60 * kSecond - 50);
      kp_tone_off(0);
      port::taskDelay(2);
      const std::vector<Command> sent = taken();
      EXPECT_EQ(std::ranges::count(sent, 10, &Command::code), 300) << "200 ms each, for a minute";
    }
  });
}

// A tone whose times are all 0 has nothing to play: what played stops, and nothing follows.
TEST_F(ToneTask, AToneWithNoTimesPlaysNothing) {
  with_tone_task([&] {
    // The values are the frequency count, f1, f2, the level, and then on1, off1, on2 and off2.
    def_tone_table[15] = {1, 620, 0, 5827, 0, 0, 0, 0};
    taken();
    kp_tone_on(0, 15, 0);
    port::taskDelay(kSecond);
    // A second passes and this stop is all that comes: a period of 0 ms must not start the timer
    // over and over.
    EXPECT_THAT(taken(), ElementsAre(Command{10, 0x0801, 9, {0x1001}}));
  });
}

// The end of a period that waits behind a request which stops or replaces its sound plays nothing:
// neither the stopped tone nor a second start of the new one.
TEST_F(ToneTask, APeriodsEndThatWaitsBehindARequestPlaysNothing) {
  with_tone_task([&] {
    const port::TaskId task = port::taskNameToId("tMVX_TONE");
    for (const bool replaced : {false, true}) {
      taken();
      kp_tone_on(0, 3, 0);
      // Suspends the task 10 ms before the 400 ms period ends. The request below is then queued
      // first, and the period's end, due during the next 20 ms, waits behind it.
      port::taskDelay(ticks_of(390));
      ASSERT_EQ(port::taskSuspend(task), port::OK);
      if (replaced) {
        kp_tone_on(0, 9, 0);
      } else {
        kp_tone_off(0);
      }
      port::taskDelay(ticks_of(20));
      ASSERT_EQ(port::taskResume(task), port::OK);
      // Row 9 has a period of 8000 ms, so within half a second a second 440 could come only from
      // the old tone's period end.
      port::taskDelay(ticks_of(500));
      Words played;
      for (const Command& each : taken()) {
        // Only the sounds count here; the stops between them have another code.
        if (each.code == 10) played.push_back(each.payload.at(0));
      }
      EXPECT_EQ(played, replaced ? (Words{350, 440}) : (Words{350})) << "the first frequencies";
      kp_tone_off(0);
      port::taskDelay(2);
    }
  });
}

TEST_F(ToneTask, AToneHasTheLevelOfTheVolumeStepOfThePathInUse) {
  constexpr std::uint16_t kHandsetLevels[] = {2920, 3277, 4125, 5193, 6538, 8231, 10362, 13045};
  // The speaker has sixteen steps where the handset has eight, and its lower eight all have the
  // level 2920.
  constexpr std::uint16_t kSpeakerLevels[] = {2920, 2920, 2920, 2920, 2920, 2920, 2920, 2920,
                                              3093, 3471, 3894, 4370, 4903, 5501, 6538, 7770};
  with_tone_task([&] {
    for (const bool speaker : {false, true}) {
      // The codec word chooses the path, and the tones that follow must take their step from that
      // path's field of the record.
      dsp_analog_codec_config(0, speaker ? 0x4404 : 0x1101, 0);
      const std::span<const std::uint16_t> levels =
          speaker ? std::span<const std::uint16_t>(kSpeakerLevels) : kHandsetLevels;
      for (std::uint16_t step = 0; step < levels.size(); ++step) {
        app_channel_rec& record = channel_record(0);
        // The step of the other path is not the one.
        record.hs_rx_vol = speaker ? 7 - step % 8 : step;
        record.spk_rx_vol = speaker ? step : 15 - step;
        const Played played = two_periods([&] { kp_tone_on(0, 3, 1); });
        ASSERT_EQ(played.tones.size(), 1U);
        EXPECT_EQ(played.tones[0].payload.at(4), levels[step])
            << (speaker ? "speaker" : "handset") << " step " << step;
        EXPECT_EQ(played.tones[0].payload.at(5), levels[step])
            << (speaker ? "speaker" : "handset") << " step " << step;
      }
    }
  });
}

TEST(ToneLevelScale, EachHalfDecibelFromMinus80To3HasItsLinearLevel) {
  for (int step = 0; step <= 166; ++step) {
    const double decibels = -80 + step / 2.0;
    // Full scale lies at +3 dB: step 166 gives 32767 x 1, and 0 dB at step 160 gives 23197.
    const auto level =
        static_cast<std::uint16_t>(std::lround(32767 * std::pow(10, (decibels - 3) / 20)));
    const int tenths = -800 + 5 * step;
    EXPECT_EQ(dimp_tdb_to_pf16(tenths), level) << tenths << " tenths of a dB";
    if (step < 166) {
      // Tenths between two steps take the lower one, so -796 has the level of -800. Plain integer
      // division of a negative number rounds towards 0 and would land on -795. The last step is
      // left out because 34 tenths lie beyond the scale.
      EXPECT_EQ(dimp_tdb_to_pf16(tenths + 4), level) << tenths + 4 << " tenths of a dB";
    }
  }
  // Beyond either end the level stays at that of the end.
  EXPECT_EQ(dimp_tdb_to_pf16(-801), dimp_tdb_to_pf16(-800));
  EXPECT_EQ(dimp_tdb_to_pf16(31), 32767);
}

/// Puts back the tone rows, which the call server's tone list rewrites.
class ToneList : public CommandLog {
 protected:
  // All 18 rows go back, since one test also changes the level of a row by hand, which a new list
  // would not undo.
  ~ToneList() override { def_tone_table = rows_; }

  Console console_;

 private:
  std::array<ToneRow, 18> rows_ = def_tone_table;
};

constexpr std::string_view kShownHead =
    "INDEX   f1   f2  on1 off1  on2 off2\n"
    "====================================\n";

TEST_F(ToneList, TheShellShowsTheCallProgressTonesAsTheyStart) {
  tests::call_routine("show_tonetable", {});
  // Sixteen lines for a table of eighteen rows: the last two are not listed. A second frequency of
  // 0 marks a row with one frequency.
  EXPECT_EQ(console_.take(), std::string(kShownHead) +
                                 "  00: 0350 0440 1000 0250 1000 0250\n"
                                 "  01: 0480 0620 0500 0500 0500 0500\n"
                                 "  02: 0480 0620 0250 0250 0250 0250\n"
                                 "  03: 0350 0440 0100 0100 0100 0100\n"
                                 "  04: 0350 0620 1000 0250 1000 0250\n"
                                 "  05: 0350 0440 1000 0250 1000 0250\n"
                                 "  06: 0440 0480 1000 3000 1000 3000\n"
                                 "  07: 0480 0000 2000 4000 2000 4000\n"
                                 "  08: 0350 0440 0050 0050 0050 0050\n"
                                 "  09: 0440 0000 0500 3500 0500 3500\n"
                                 "  10: 0480 0000 2000 4000 2000 4000\n"
                                 "  11: 0480 0000 0250 0250 0250 0250\n"
                                 "  12: 0300 0000 1000 3000 1000 3000\n"
                                 "  13: 0400 0000 0250 0250 0250 0250\n"
                                 "  14: 0440 0000 0250 0250 0250 0250\n"
                                 "  15: 0620 0000 0250 0250 0250 0250\n");
}

TEST_F(ToneList, TheServersRecordsReplaceTheCallProgressTonesAndKeepTheirLevels) {
  with_fifos([&] {
    // Each record: on1, off1, on2, off2 in 50 ms, continuous, unused, f1 and f2 in 10 Hz, unused.
    std::vector<std::uint8_t> list;
    for (std::uint8_t row = 0; row < 16; ++row) {
      // The remainders spread the continuous rows and those of one frequency over the list; row 13
      // is both at once.
      const bool continuous = row % 5 == 3;
      const std::uint8_t f2 = row % 4 == 1 ? 0 : static_cast<std::uint8_t>(50 + row);
      // The 0xEE in the unused bytes would show at once if a field were read from the wrong place:
      // as a time it would be 238 x 50 = 11900 ms.
      list.insert(list.end(),
                  {static_cast<std::uint8_t>(row + 1), static_cast<std::uint8_t>(2 * row),
                   static_cast<std::uint8_t>(3 + row), static_cast<std::uint8_t>(row),
                   static_cast<std::uint8_t>(continuous ? 1 : 0), 0xEE,
                   static_cast<std::uint8_t>(20 + row), f2, 0xEE, 0xEE});
    }
    // A level unlike the 5827 of the other rows, set before the list comes, so that a list which
    // reset the levels would be noticed.
    def_tone_table[15].level = 4000;
    set_tonetable(list);

    std::string shown(kShownHead);
    for (unsigned row = 0; row < 16; ++row) {
      const bool continuous = row % 5 == 3;
      const unsigned f1 = 10 * (20 + row);
      const unsigned f2 = row % 4 == 1 ? 0 : 10 * (50 + row);
      // A continuous row ignores its time bytes and becomes 1000 ms on with no silence. In the
      // others a unit is 50 ms, so row 15 has 800, 1500, 900 and 750 ms.
      const unsigned on1 = continuous ? 1000 : 50 * (row + 1);
      const unsigned off1 = continuous ? 0 : 100 * row;
      const unsigned on2 = continuous ? 0 : 50 * (3 + row);
      const unsigned off2 = continuous ? 0 : 50 * row;
      std::array<char, 64> line{};
      std::snprintf(line.data(), line.size(), "  %02u: %04u %04u %04u %04u %04u %04u\n", row, f1,
                    f2, on1, off1, on2, off2);
      shown += line.data();

      const std::uint16_t level = row == 15 ? 4000 : 5827;
      const std::uint16_t sounding = f2 != 0 ? 0x0300 : 0x0100;
      Words expected{static_cast<std::uint16_t>(f1),
                     static_cast<std::uint16_t>(f2),
                     0,
                     0,
                     level,
                     level,
                     0,
                     0,
                     kFirstToTelephone};
      add_segment(expected, sounding, on1);
      // A time of 0 gets no word at all. A continuous row is therefore a single segment that the
      // repeat joins without a gap, while row 15's 1500 ms off takes two words.
      if (off1 != 0) add_segment(expected, 0, off1);
      if (on2 != 0) add_segment(expected, sounding, on2);
      if (off2 != 0) add_segment(expected, 0, off2);
      expected.insert(expected.end(), {kForEver, kEnd, 0});
      kp_gen_tone_on(0, row, 0, 0);
      const std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 1U);
      EXPECT_THAT(sent[0].payload, ElementsAreArray(expected)) << "row " << row;
    }
    console_.take();
    tests::call_routine("show_tonetable", {});
    EXPECT_EQ(console_.take(), shown);

    // A list that ends within its third record rewrites the first two rows alone.
    const std::array<ToneRow, 18> before = def_tone_table;
    // Two records of 10 bytes and one of 9. The third lacks just its last, unused byte, and is
    // still dropped whole.
    const std::vector<std::uint8_t> short_list{1, 1,  1, 1, 0, 0, 30, 0, 0, 0, 2, 2,  2, 2, 0,
                                               0, 40, 0, 0, 0, 3, 3,  3, 3, 0, 0, 50, 0, 0};
    set_tonetable(short_list);
    EXPECT_EQ(def_tone_table[0].f1, 300);
    EXPECT_EQ(def_tone_table[1].f1, 400);
    EXPECT_EQ(def_tone_table[1].on1, 100);
    EXPECT_EQ(def_tone_table[1].frequency_count, 1);
    for (unsigned row = 2; row < 18; ++row) {
      EXPECT_EQ(def_tone_table[row].f1, before[row].f1) << row;
      EXPECT_EQ(def_tone_table[row].on1, before[row].on1) << row;
    }
  });
}

}  // namespace
}  // namespace orv
