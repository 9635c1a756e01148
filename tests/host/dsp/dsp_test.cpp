// The DSP's boot and its program, seen from its memory.
#include <map>
#include <random>

#include "tests/host/dsp/dsp_rig.h"

namespace tests {
namespace {

using testing::ElementsAre;

constexpr int kErrorIndication = 105;

class Dsp : public DspRig {
 protected:
  /// Sends back what the DSP sends, through `network`, which gives each packet's delays in
  /// milliseconds: none to lose it, two to double it.
  template <class Network>
  static std::vector<Octets> echo(int milliseconds, Network network) {
    std::vector<Octets> sent;
    std::multimap<int, Octets> on_the_way;
    for (const int end = now_ms() + milliseconds; now_ms() < end;) {
      host::run_until((now_ms() + 1) * 1ms);
      for (Octets& packet : packets_sent()) {
        sent.push_back(packet);
        for (const int delay : network(packet)) on_the_way.emplace(now_ms() + delay, packet);
      }
      while (!on_the_way.empty() && on_the_way.begin()->first <= now_ms()) {
        deliver(on_the_way.extract(on_the_way.begin()).mapped());
      }
    }
    return sent;
  }

  static std::vector<Octets> echo(int milliseconds) {
    return echo(milliseconds, [](Octets&) { return std::vector{1}; });
  }

  /// The microphone's tone in the last 200 ms of the earpiece, in decibels.
  double echo_level() {
    return 20 *
           std::log10(heard(kMicrophoneHertz, now_ms() - 200, now_ms()) / kMicrophoneAmplitude +
                      1e-6);
  }

  /// How many stretches of 10 ms have lost half of the microphone's tone.
  int dropouts(int from, int to) {
    int count = 0;
    for (int at = from; at + 10 <= to; at += 10) {
      count += heard(kMicrophoneHertz, at, at + 10) < kMicrophoneAmplitude / 2 ? 1 : 0;
    }
    return count;
  }

  static Indication statistics(std::uint16_t mask) { return ask(2067, {0, mask, 0}).at(0); }
};

TEST_F(Dsp, BootsOnlyFromAnIntactDownload) {
  for (const auto& [address, bytes] : host::dsp::program_code()) {
    reset_and_download();
    const std::uint32_t last = address + bytes.size() - 2;
    poke(last, peek(last) ^ 1U);
    EXPECT_FALSE(starts()) << "with a wrong bit at " << last;
  }
  reset_and_download();
  EXPECT_TRUE(starts());

  port::tnetv1050_reset_ctrl(port::RESET_DSP, port::IN_RESET);
  port::tnetv1050_reset_ctrl(port::RESET_DSP, port::OUT_OF_RESET);
  EXPECT_FALSE(starts()) << "a reset loses the program";
}

TEST_F(Dsp, RefusesWrongCommandsAndGoesOn) {
  open_channel();
  const struct {
    std::uint16_t code;
    Words payload;
    int channel;
    int error;
  } cases[] = {
      {0x1234, {}, 0, 1},                                             // unknown
      {62, {15, 0}, 0, 1},                                            // too short
      {9, {0x1001}, 1, 2},                                            // a closed channel
      {2051, {}, 0, 3},                                               // already open
      {10, {440, 0, 0, 0, 99, 0, 0, 0, 0x1001, 0x7000, 0}, 0, 9},     // no such program word
      {9, {0x1001}, 2, 10},                                           // no such channel
      {48, {0, 0, 5, 1}, 0, 14},                                      // likewise
      {56, {0x421, 0, 0, 0, 0, 0, 0, 0, 0x5104, 12, 0x1065}, 0, 50},  // G.723.1
      {56, {0x43F, 0, 0, 0, 0, 0, 0, 0, 0x0900, 16, 0x1065}, 0, 50},  // 31 entries promised
      {36, {}, 0, 192},                                               // a loopback
  };
  for (const auto& [code, payload, channel, error] : cases) {
    const auto answers = ask(code, payload, channel);
    ASSERT_EQ(answers.size(), 1) << code;
    EXPECT_EQ(answers[0].code, kErrorIndication);
    EXPECT_THAT(answers[0].words, ElementsAre(code, error));
  }
  for (const Words& junk : {Words(50), Words{400, 0x801, 9, 0}}) {
    write(kCommands, junk);
    EXPECT_THAT(indications().at(0).words, ElementsAre(0, 1));
    write(kPacketsIn, junk);
    EXPECT_THAT(indications().at(0).words, ElementsAre(0, 70));
  }
  start_voice();
  echo(500);
  EXPECT_NEAR(echo_level(), 0, 0.3);
}

TEST_F(Dsp, CarriesEachCodecAtEachPacketTimeAcrossTheWrap) {
  const struct {
    std::uint16_t entry;
    int units_per_10ms;
    std::size_t bytes_per_10ms;
    int longest_ms;
  } codecs[] = {{0x0900, 8, 80, 30}, {0x0808, 8, 80, 30}, {0x4412, 4, 10, 80}};
  for (const auto& [entry, units, bytes, longest] : codecs) {
    for (int frames = 1; 10 * frames <= longest; ++frames) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " with " << frames << " frames");
      open_channel();
      // The first sequence number and timestamp come from the SSRC.
      start_voice(entry, units * frames, 0xFFFFFFFD);
      const std::vector<Octets> sent = echo(800);
      ASSERT_NEAR(sent.size(), 80 / frames, 1);
      const std::uint32_t first_timestamp = base::ByteReader(sent[0]).skip(4).be32();
      for (std::size_t i = 0; i < sent.size(); ++i) {
        base::ByteReader in(sent[i]);
        ASSERT_EQ(in.be16(), (i == 0 ? 0x8080 : 0x8000) | (entry & 0x7F));
        ASSERT_EQ(in.be16(), (0xFFFD + i) % 0x10000);
        ASSERT_EQ(in.be32(), static_cast<std::uint32_t>(first_timestamp + 80 * frames * i));
        ASSERT_EQ(in.be32(), 0xFFFFFFFD);
        ASSERT_EQ(in.remaining(), bytes * frames);
      }
      EXPECT_GT(first_timestamp, 0xFFFF0000);
      EXPECT_NEAR(echo_level(), 0, 1);
      EXPECT_EQ(statistics(2).long_at(40), 0) << "lost";
      EXPECT_EQ(statistics(2).words.at(38), 1) << "sequence wraps";
    }
  }
}

TEST_F(Dsp, SmoothsJitterConcealsLossAndCountsBoth) {
  open_channel();
  start_voice();
  std::minstd_rand random(1);
  int count = 0;
  int lost = 0;
  const auto sent = echo(10'000, [&](Octets&) {
    if (++count > 495) return std::vector{0};
    if (count % 20 != 10) return std::vector{static_cast<int>(random() % 41)};
    ++lost;
    return std::vector<int>{};
  });
  EXPECT_LE(dropouts(2000, 10'000), 8);

  const Indication counts = statistics(2);
  EXPECT_EQ(counts.long_at(2), sent.size());
  EXPECT_EQ(counts.long_at(14), 160 * sent.size());
  EXPECT_EQ(counts.long_at(40), lost);
  EXPECT_EQ(counts.long_at(48), sent.size() - lost);
  EXPECT_EQ(counts.long_at(36), 0x12345678);
  // Two delays that are uniform over 40 ms differ by a third of that on average.
  EXPECT_NEAR(counts.long_at(10), 8 * 40 / 3, 50);
  const int concealed = statistics(8).words.at(5);
  EXPECT_GE(concealed, 2 * lost);
  EXPECT_LE(concealed, 2 * lost + 40) << "late packets are being thrown away";

  EXPECT_EQ(ask(2067, {6, 0x101F, 1}).size(), 8) << "every question has its answer";
  EXPECT_EQ(statistics(2).long_at(2), 0);
}

TEST_F(Dsp, FollowsASenderThatJumpsOrDoublesItsPackets) {
  open_channel();
  start_voice();
  echo(500);
  for (const std::size_t changed_byte : {2, 4, 5, 8}) {  // The sequence, the timestamp, the SSRC.
    echo(600, [&](Octets& packet) {
      packet[changed_byte] ^= 0x40U;
      return std::vector{1, 3};
    });
    EXPECT_NEAR(echo_level(), 0, 0.5) << changed_byte;
  }
  EXPECT_EQ(statistics(2).long_at(40), 0) << "lost";
  run(400ms);
  EXPECT_LT(echo_level(), -80) << "concealment must fade out";
}

TEST_F(Dsp, PlaysPacketsWithEveryHeaderOptionAndDropsDamagedOnes) {
  open_channel();
  start_voice();
  echo(500, [](Octets& packet) {
    packet[0] = 0xB1;  // Padding, an extension and a contributing source.
    packet.insert(packet.begin() + 12, {1, 2, 3, 4, 0xBE, 0xDE, 0, 1, 9, 9, 9, 9});
    packet.insert(packet.end(), {0, 0, 3});
    return std::vector{1};
  });
  EXPECT_NEAR(echo_level(), 0, 0.3);

  const auto header = [](std::uint8_t flags, std::uint8_t type, std::uint8_t last) {
    return Octets{flags, type, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, last, last, last, last};
  };
  for (const Octets& bad : {Octets{0x80, 0}, header(0x40, 0, 0), header(0x8F, 0, 0),
                            header(0x90, 0, 0xFF), header(0xA0, 0, 200), header(0x80, 96, 0)}) {
    deliver(bad);
  }
  EXPECT_EQ(statistics(1).long_at(0), 5) << "invalid headers";
  EXPECT_EQ(statistics(1).long_at(16), 1) << "invalid payload types";
}

TEST_F(Dsp, RecoversWithoutComplaintFromPacketsOfAnyLengthAndTime) {
  open_channel();
  start_voice();
  std::minstd_rand random(1);
  testing::internal::CaptureStderr();
  echo(60'000, [&](Octets& packet) {
    packet.resize(12 + random() % 500, 0x55);
    packet[6] += random() % 16;
    packet[7] = random();
    return std::vector(random() % 3, static_cast<int>(random() % 200));
  });
  echo(2000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NEAR(echo_level(), 0, 1);
}

TEST_F(Dsp, GainsMuteAndSidetoneChangeTheSamples) {
  open_channel();
  port::write32(0xA5080344, 0x80 + 8 * 3 + 7);
  run(300ms);
  EXPECT_NEAR(echo_level(), -18, 0.3);
  port::write32(0xA5080344, 0xBF);
  start_voice();

  Words receive_gain(29);
  receive_gain[0] = 2;
  receive_gain[1] = 0x0040;
  receive_gain[8] = 8;
  const struct {
    std::uint16_t code;
    Words payload;
    double level;
  } steps[] = {
      {62, {4, 99, 99, 45, 99, 0, 0, 0}, -6},  // Only the gains in the mask.
      {62, {8, 0, 0, 0, 0x10000 - 6, 0, 0, 0}, -9},
      {2056, receive_gain, -5},
      {49, {0, 0, 0, 1}, -120},
      {48, {0, 0, 0, 1}, -5},
      {1048, {3, 0x4404, 0x0822}, -14},  // The speaker's microphone is further away.
      {1048, {3, 0x4400, 0x0822}, -120},
  };
  for (const auto& [code, payload, level] : steps) {
    tell(code, payload);
    echo(400);
    EXPECT_NEAR(echo_level(), level, 0.3) << code;
  }
}

TEST_F(Dsp, PlaysToneProgramsInTurnAndTowardsTheNetwork) {
  open_channel();
  const auto tone = [](std::uint16_t direction, const Words& program) {
    Words payload{400, 1000, 0, 0, 8000, 2000, 0, 0, direction};
    payload.insert(payload.end(), program.begin(), program.end());
    tell(10, payload);
  };
  const int start = now_ms();
  tone(0x1001, {0x1114, 0x1214, 0x1400, 0x3001, 0x10C8, 0});  // Twice 100 ms of each, then 1 s.
  tone(0x0001, {0x1314, 0x3000, 0x1014, 0});                  // Once, as something follows.
  run(2s);
  const struct {
    int from, to;
    double low, high;
  } stretches[] = {{0, 100, 8000, 0},   {100, 200, 0, 2000}, {200, 300, 8000, 0},
                   {300, 400, 0, 2000}, {400, 1400, 0, 0},   {1400, 1500, 8000, 2000},
                   {1500, 2000, 0, 0}};
  for (const auto& [from, to, low, high] : stretches) {
    EXPECT_NEAR(heard(400, start + from + 5, start + to - 5), low, 30) << from;
    EXPECT_NEAR(heard(1000, start + from + 5, start + to - 5), high, 30) << from;
  }

  tone(0x1001, {0x1300, 0x3000, 0x5000, 0});  // No time at all, for ever.
  start_voice();
  tone(0x1002, {0x1200, 0});
  run(5ms);
  const int unanswered = now_ms();
  echo(10);
  EXPECT_EQ(heard(1000, unanswered, now_ms()), 0);
  echo(500);
  EXPECT_NEAR(heard(1000, now_ms() - 200, now_ms()), 2000, 60);
  tell(9, {0x1001});
  echo(400);
  EXPECT_LT(heard(1000, now_ms() - 200, now_ms()), 20);
}

TEST_F(Dsp, WakesNobodyWhileIdle) {
  open_channel();
  start_voice();
  EXPECT_LE(host::next_activity(), host::now() + 10ms);
  tell(5);
  run(1ms);
  EXPECT_GT(host::next_activity(), host::now() + 1h);
}

}  // namespace
}  // namespace tests
