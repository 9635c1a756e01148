// Tones, rings, beeps and key clicks, as they are heard.
#include <cmath>

#include "tests/support/voice.h"

namespace tests {
namespace {

using lab::order::ring;
using lab::order::switches;
using lab::order::tone;
using lab::order::volume;
using testing::IsEmpty;
using testing::SizeIs;

/// Times on and off in turn, in milliseconds, ending with one on.
using Cadence = std::vector<int>;

// Passed to volume() like a level, but the value chooses which ring sound is played.
constexpr std::uint8_t kRingSound = 3;
constexpr std::uint8_t kOffHookRingVolume = 13;

// The order carries the number of beeps less one, so three beeps are sent as 2. The count must be
// at least 1, since 0 would wrap to 255.
lab::Order beeps(std::uint8_t count) {
  return {lab::kNormal, 23, {0, static_cast<std::uint8_t>(count - 1)}};
}

lab::Order call_waiting(std::uint8_t cadence_row) {
  return {lab::kNormal, 22, {0, cadence_row}};
}

/// A terminal set-up whose first tone is `record`; the other tones are all zeros.
lab::Order tone_list(const std::array<std::uint8_t, 8>& record) {
  // Sixteen records of ten bytes follow the first 30. Times are in units of 50 ms and frequencies
  // in units of 10 Hz: 4, 2, 30, 6 is 200 ms on, 100 off, 1500 on, 300 off, and 42 is 420 Hz.
  lab::Octets payload(30 + 16 * 10);
  std::ranges::copy(record, payload.begin() + 30);
  return {lab::kNormal, 25, payload};
}

// Turns the bursts into times on and off: bursts at 0 to 200 and 300 to 1800 ms become {200, 100,
// 1500}. Silence before the first burst and after the last is not measured, so a test that cares
// about an ending must listen past it.
void expect_cadence(const lab::Sound& sound, const Cadence& expected) {
  Cadence measured;
  lab::Time edge{};
  for (const auto& burst : sound.bursts()) {
    if (!measured.empty()) measured.push_back((burst.start - edge).count());
    measured.push_back(burst.length.count());
    edge = burst.end();
  }
  const auto near = [](const std::tuple<int, int>& pair) {
    return std::abs(std::get<0>(pair) - std::get<1>(pair)) <= 12;
  };
  // Pointwise also compares the lengths, so a burst too many or too few fails even if the rest
  // agree within 12 ms.
  EXPECT_THAT(measured, testing::Pointwise(testing::Truly(near), expected));
}

/// The sound from `from` to `to` after it began.
lab::Sound part_of(const lab::Sound& sound, lab::Time from, lab::Time to) {
  // Counting from the first burst, not from the order, keeps the delay before the sound starts out
  // of the measurement. The sound must have at least one burst.
  const lab::Time start = sound.bursts().at(0).start;
  return sound.between(start + from, start + to);
}

/// The sound is these frequencies, equally loud, and nothing else.
void expect_chord(const lab::Sound& sound, const std::vector<int>& frequencies) {
  // Two equally loud tones each lie 10 * log10(2), about 3 dB, below the whole, and a single tone
  // lies level with it. Any further sound of note raises the whole and widens the difference
  // beyond 0.7.
  const double share = 10 * std::log10(frequencies.size());
  for (const int hertz : frequencies) {
    EXPECT_NEAR(sound.level_at(hertz), sound.level() - share, 0.7) << hertz << " Hz";
  }
}

class Sounds : public OneVoice {
 protected:
  explicit Sounds(lab::Dialect dialect = lab::Dialect::kp) : OneVoice(dialect, 0) {}

  // The span closes before the ring is stopped, so a duration that ends in a pause of the cadence
  // keeps the last burst whole.
  Span ring_for(std::uint8_t pattern, lab::Time duration) {
    const Span span = listen_to(ring(pattern), duration);
    order(ring(0));
    return span;
  }

  Span press(std::string_view key) {
    const lab::Time from = lab.now();
    phone().press(key, 200ms);
    return {from, lab.now()};
  }
};

TEST_F(Sounds, CallProgressTonesHaveTheirFrequenciesAndStopAfterTheirPeriods) {
  struct Tone {
    std::vector<int> frequencies;
    int on;
    int off;
    Span played{};
  };
  // The rows stand in the order of the tone numbers, from 16 to 31, because the loop below counts
  // up as it plays them. Moving a row changes the tone it is checked against.
  std::vector<Tone> tones{
      {{350, 440}, 1000, 250},  {{480, 620}, 500, 500},  {{480, 620}, 250, 250},
      {{350, 440}, 100, 100},   {{350, 620}, 1000, 250}, {{350, 440}, 1000, 250},
      {{440, 480}, 1000, 3000}, {{480}, 2000, 4000},     {{350, 440}, 50, 50},
      {{440}, 500, 3500},       {{480}, 2000, 4000},     {{480}, 250, 250},
      {{300}, 1000, 3000},      {{400}, 250, 250},       {{440}, 250, 250},
      {{620}, 250, 250}};
  for (std::uint8_t kind = 16; Tone & each : tones) {
    // A repeat count of 2 gives four bursts, as a tone's cadence has two times on and two off.
    // Five periods are recorded, so that a fifth burst would be noticed.
    each.played = listen_to(tone(kind++, 2), lab::Time(5 * (each.on + each.off)));
  }

  for (const auto& [frequencies, on, off, played] : tones) {
    SCOPED_TRACE(played.from.count());
    expect_cadence(heard(played), {on, off, on, off, on, off, on});
    // Leaving out 2 ms at either end keeps the edges of the burst out of the levels.
    expect_chord(part_of(heard(played), 2ms, lab::Time(on - 2)), frequencies);
  }
}

TEST_F(Sounds, AnEndlessToneGoesOnUntilItIsSwitchedOff) {
  // A count of 255 means no end. The recording stops at 9900 ms, in the pause after the tenth
  // burst, which ended at 9500; ten bursts and nine pauses make the 19 entries.
  const Span busy = listen_to(tone(lab::order::kBusy, 255), 9900ms);
  // These 30 ms let the tone die away before the span that must be silent begins.
  listen_to(tone(lab::order::kSilence), 30ms);
  const Span afterwards = listen(lab, 5s);

  expect_cadence(heard(busy), Cadence(19, 500));
  EXPECT_THAT(heard(afterwards).bursts(), IsEmpty());
}

TEST_F(Sounds, TheServersToneListReplacesTheTonesAndOneWithNoTimesIsSilent) {
  order(tone_list({4, 2, 30, 6, 0, 0, 42, 0}));
  const Span cadenced = listen_to(tone(16, 1), 3s);
  // With 1 in the fifth byte the tone is unbroken and the four times no longer shape it: a count
  // of 3 gives one burst of 3 s. The last byte adds a second frequency, 900 Hz.
  order(tone_list({4, 2, 30, 6, 1, 0, 42, 90}));
  const Span continuous = listen_to(tone(16, 3), 4s);
  order(tone_list({0, 0, 0, 0, 0, 0, 42, 0}));
  const Span empty = listen_to(tone(16), 1s);

  expect_cadence(heard(cadenced), {200, 100, 1500});
  expect_chord(part_of(heard(cadenced), 0ms, 200ms), {420});
  expect_cadence(heard(continuous), {3000});
  expect_chord(part_of(heard(continuous), 0ms, 900ms), {420, 900});
  EXPECT_THAT(heard(empty).bursts(), IsEmpty());
}

TEST_F(Sounds, RingsFollowTheirCadencesInWholeSweeps) {
  // The usual sound sweeps in 130 ms, and as many sweeps of 124 ms as fit make a burst.
  const Span single = ring_for(1, 5500ms);
  const Span triple = ring_for(3, 4500ms);
  const Span uneven = ring_for(13, 4500ms);
  const Span unknown = ring_for(17, 1s);

  // Eight sweeps reckoned at 124 ms take 992 ms and fit in a second, but they sound for 8 * 130 =
  // 1040. The pause shrinks to 1960, which keeps the period at 3 s.
  expect_cadence(heard(single), {1040, 1960, 1040});
  expect_cadence(heard(triple), {130, 200, 130, 200, 130});
  expect_cadence(heard(uneven), {520, 200, 130});
  // A pattern with no cadence is silent; it does not fall back on another row.
  EXPECT_THAT(heard(unknown).bursts(), IsEmpty());
}

// A developer plays a tone and rings the telephone from the shell as the server's orders do, and
// stops each.
TEST_F(Sounds, TheShellPlaysAToneAndARingAndStopsEach) {
  const auto played = [&](const std::string& start, const std::string& stop, lab::Time duration) {
    const lab::Time from = lab.now();
    phone().shell(start);
    lab.run(duration);
    const Span sounding{from, lab.now()};
    phone().shell(stop);
    // The second span starts right after the stop command and is long enough to show a cadence
    // that went on.
    return std::pair{sounding, listen(lab, 3s)};
  };
  const auto [toned, after_tone] =
      played("dsp_tone_action_api 19, 255", "dsp_tone_action_api 0, 0", 3s);
  const auto [rung, after_ring] =
      played("dsp_ringtone_action_api 3, 0", "dsp_ringtone_action_api 0, 0", 4500ms);

  // Bursts and pauses of 100 ms put 1950 in the middle of a pause, so the tenth burst, from 1800
  // to 1900, is measured whole.
  expect_cadence(part_of(heard(toned), 0ms, 1950ms), Cadence(19, 100));
  expect_cadence(heard(rung), {130, 200, 130, 200, 130});
  EXPECT_THAT(heard(after_tone).bursts(), IsEmpty());
  EXPECT_THAT(heard(after_ring).bursts(), IsEmpty());
}

TEST_F(Sounds, RingSoundsSweepThroughTheirFrequenciesAndOneBeyondTheTableIsItsLast) {
  order(volume(kRingSound, 2));
  const Span two_notes = ring_for(1, 500ms);
  phone().shell("set_volume_all 200, 4, 7, 200, 4, 4, 4, 4");
  const Span three_notes = ring_for(1, 500ms);

  // Each note lasts 100 ms; the 5 ms left out on both sides keep the change of pitch out of the
  // measurement.
  EXPECT_NEAR(part_of(heard(two_notes), 5ms, 95ms).frequency(), 800, 2);
  EXPECT_NEAR(part_of(heard(two_notes), 105ms, 195ms).frequency(), 1000, 2);
  // The notes are about 45 ms long, so the windows are 3 to 41, 48 to 86, 93 to 131 and 138 to 176
  // ms. The fourth finds 400 Hz again, which shows that the sweep starts over after three notes.
  for (auto at = 3ms; const int hertz : {400, 600, 800, 400}) {
    EXPECT_NEAR(part_of(heard(three_notes), at, at + 38ms).frequency(), hertz, 3);
    at += 45ms;
  }
}

TEST_F(Sounds, TheRingHasItsOwnVolumeAndLeavesTheSpeakersAsItWas) {
  order(volume(lab::order::kSpeakerVolume, 3));
  const Span tone_before = listen_to(tone(lab::order::kDial), 500ms);
  // The dial tone is stopped first, or it would sound along with the ring and spoil its level.
  order({tone(0), volume(lab::order::kRingVolume, 0)});
  const Span quiet = ring_for(1, 500ms);
  order({volume(lab::order::kRingVolume, 1), volume(lab::order::kRingVolume, 8)});
  const Span louder = ring_for(1, 500ms);
  const Span tone_after = listen_to(tone(lab::order::kDial), 500ms);

  // Although the last order asked for 8, the ring is expected to be just 2 above the one at 0.
  EXPECT_NEAR(heard(louder).level() - heard(quiet).level(), 2, 0.3);
  EXPECT_NEAR(heard(tone_after).level(), heard(tone_before).level(), 0.2);
}

TEST_F(Sounds, StepsAndRowsBeyondTheirTablesTakeTheLastRow) {
  const auto tone_at = [&](std::uint8_t step) {
    // Stopping the tone first makes every step start it anew at the volume just set.
    order({tone(0), volume(lab::order::kSpeakerVolume, step)});
    return listen_to(tone(lab::order::kDial), 500ms);
  };
  const Span at_14 = tone_at(14);
  const Span at_15 = tone_at(15);
  const Span at_200 = tone_at(200);
  order({tone(0), volume(kOffHookRingVolume, 0), volume(lab::order::kRingVolume, 0)});
  const Span last_cadence = listen_to(call_waiting(200), 4s);

  // Step 15 must be clearly louder than 14; otherwise the next check would pass even if the table
  // ended earlier.
  EXPECT_GT(heard(at_15).level(), heard(at_14).level() + 1);
  EXPECT_NEAR(heard(at_200).level(), heard(at_15).level(), 0.2);
  expect_cadence(heard(last_cadence), {2000});
}

TEST_F(Sounds, BeepsAreCounted) {
  const Span one = listen_to(beeps(1), 1s);
  const Span three = listen_to(beeps(3), 1s);

  expect_cadence(heard(one), {100});
  // Three beeps with two pauses between them, over after 500 ms of the second that is recorded.
  expect_cadence(heard(three), {100, 100, 100, 100, 100});
  expect_chord(part_of(heard(three), 0ms, 100ms), {1000});
}

TEST_F(Sounds, AKeyClicksWhileItIsHeldUnlessItIsAVolumeKeyOrClicksAreOff) {
  const Span digit = press("5");
  const Span volume_key = press("VOL+");
  order(switches({lab::order::kKeyToneOff}));
  const Span switched_off = press("6");

  // The click lasts as long as the key is held, here the 200 ms of press().
  expect_cadence(heard(digit), {200});
  expect_chord(part_of(heard(digit), 0ms, 180ms), {1000});
  EXPECT_THAT(heard(volume_key).bursts(), IsEmpty());
  EXPECT_THAT(heard(switched_off).bursts(), IsEmpty());
}

// A hot desk's login screens take the keys, and they click there too, but for the volume keys.
class LoginSounds : public WithCallServer {
 protected:
  lab::TelephoneSetup setup = extension(201, {.settings = {{"HOTDESK_MODE", "1"}}});
  // Must stay below setup, which it is given: members are initialised in the order of their
  // declaration.
  Ears ears{lab, setup, "desk", 0};
};

TEST_F(LoginSounds, KeysClickAtTheLoginScreensButForTheVolumeKeys) {
  lab::Telephone& desk = start(setup);
  ASSERT_TRUE(comes_to_show(desk, "To Login"));
  const auto press = [&](std::string_view key) {
    const lab::Time from = lab.now();
    desk.press(key, 200ms);
    // Prolongs the span beyond the release, so that the end of the click falls inside it.
    lab.run(100ms);
    return Span{from, lab.now()};
  };
  const Span enter = press("OK");
  const Span digit = press("3");
  const Span volume_key = press("VOL+");

  expect_cadence(ears.heard(desk, enter), {200});
  expect_cadence(ears.heard(desk, digit), {200});
  EXPECT_THAT(ears.heard(desk, volume_key).bursts(), IsEmpty());
}

class HxrSounds : public Sounds {
 protected:
  HxrSounds() : Sounds(lab::Dialect::hxr) {}
};

// The same order that silences the 6 in the test above has no effect on the click in this dialect.
TEST_F(HxrSounds, KeysAlwaysClick) {
  order(switches({lab::order::kKeyToneOff}));
  expect_cadence(heard(press("6")), {200});
}

// With the ticker on, an emergency notice sounds an alert; once an address change has been
// announced, before the reboot, the ticker is off and the notice comes in silence.
TEST_F(HxrSounds, AnEmergencyAlertsWhileTheTickerIsOnButNotAfterAnAddressChange) {
  const auto emergency = [] {
    // Seven zero bytes, the length of the text and the text. The length stands in a literal of its
    // own because a hexadecimal escape takes in every hex digit that follows, and the F of FIRE is
    // one.
    const std::string payload = std::string(7, '\0') + "\x04" + "FIRE";
    return lab::Order{lab::kEmergency, 0, {payload.begin(), payload.end()}, 0x40, 1};
  };
  order(lab::Order{lab::kSpot, 0, lab::Octets(8), 0x40, 3});
  const Span alerted = listen_to(emergency(), 3s);
  phone().shell("lcd_report_message 6");
  lab.run(1s);
  const Span silent = listen_to(emergency(), 3s);

  // The first notice must be heard, or the silence of the second would prove nothing.
  EXPECT_THAT(heard(alerted).bursts(), testing::Not(IsEmpty()));
  EXPECT_THAT(heard(silent).bursts(), IsEmpty());
}

TEST_F(HxrSounds, ASecondRingSoundsDuringACallAndIsNotSentToThePeer) {
  phone().lift();
  order(start_media(far_end));
  const Span ringing = ring_for(7, 3500ms);
  const Span afterwards = listen(lab, 3s);

  EXPECT_THAT(heard(ringing).bursts(), SizeIs(2));
  EXPECT_THAT(heard(afterwards).bursts(), IsEmpty());
  constexpr std::uint8_t kMuLawSilence = 0xFF;
  for (const MediaPacket& packet : far_end.rtp) {
    // Behind the 12 bytes of RTP header, the 160 samples of a 20 ms packet must all be mu-law
    // silence. A ring mixed into the outgoing voice would change some of them, and a shorter
    // payload would fail too.
    ASSERT_EQ(std::count(packet.bytes.begin() + 12, packet.bytes.end(), kMuLawSilence), 160);
  }
}

}  // namespace
}  // namespace tests
