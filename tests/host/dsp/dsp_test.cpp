// The DSP's boot and its program, seen from its memory.
#include <map>
#include <random>

#include "tests/host/dsp/dsp_rig.h"

namespace tests {
namespace {

using testing::ElementsAre;

// Boots the simulated DSP, sends it commands and packets, and judges it by its answers, its fault
// list and the sound in the earpiece. Most tests open a channel, start voice and let echo return
// the DSP's own packets, so the microphone's tone comes back through the coder, the network and
// the decoder. echo_level then gives the loss in decibels, and dropouts finds holes. A refused
// command is answered by the indication below, which carries the command's code and an error
// number.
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
        // Kept before network runs, since network may alter the packet; the result shows what the
        // DSP sent, not what came back.
        sent.push_back(packet);
        for (const int delay : network(packet)) on_the_way.emplace(now_ms() + delay, packet);
      }
      // The map is ordered by due time, and packets due in the same millisecond keep their order.
      // Whatever is still on the way at the end is dropped.
      while (!on_the_way.empty() && on_the_way.begin()->first <= now_ms()) {
        deliver(on_the_way.extract(on_the_way.begin()).mapped());
      }
    }
    return sent;
  }

  // A plain network: each packet returns once, 1 ms later.
  static std::vector<Octets> echo(int milliseconds) {
    return echo(milliseconds, [](Octets&) { return std::vector{1}; });
  }

  /// The microphone's tone in the last 200 ms of the earpiece, in decibels.
  double echo_level() {
    // The small addend keeps the logarithm finite: complete silence reads as -120 dB. At least 200
    // ms must have passed, or the start would lie before the recording.
    return 20 *
           std::log10(heard(kMicrophoneHertz, now_ms() - 200, now_ms()) / kMicrophoneAmplitude +
                      1e-6);
  }

  /// How many stretches of 10 ms have lost half of the microphone's tone.
  int dropouts(int from, int to) {
    int count = 0;
    for (int at = from; at + 10 <= to; at += 10) {
      // 10 ms hold five whole periods of the 500 Hz tone, so a window measures its full amplitude
      // wherever it starts.
      count += heard(kMicrophoneHertz, at, at + 10) < kMicrophoneAmplitude / 2 ? 1 : 0;
    }
    return count;
  }

  // The mask picks the group of counters, and the final 0 leaves them running; a 1 there clears
  // them.
  static Indication statistics(std::uint16_t mask) { return ask(2067, {0, mask, 0}).at(0); }
};

TEST_F(Dsp, BootsOnlyFromAnIntactDownload) {
  for (const auto& [address, bytes] : host::dsp::program_code()) {
    reset_and_download();
    const std::uint32_t last = address + bytes.size() - 2;
    // One wrong bit in a section's last word must be enough, which shows that the check reaches
    // the end of each section.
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
  // Each wrong command must bring exactly one answer, holding its own code and the error from the
  // table.
  for (const auto& [code, payload, channel, error] : cases) {
    const auto answers = ask(code, payload, channel);
    ASSERT_EQ(answers.size(), 1) << code;
    EXPECT_EQ(answers[0].code, kErrorIndication);
    EXPECT_THAT(answers[0].words, ElementsAre(code, error));
  }
  // The first record claims a length of 0, the second 400 octets while only 8 are there. Neither
  // can be split into records, so the DSP must discard what is waiting; otherwise the next write
  // would find the FIFO not empty.
  for (const Words& junk : {Words(50), Words{400, 0x801, 9, 0}}) {
    write(kCommands, junk);
    EXPECT_THAT(indications().at(0).words, ElementsAre(0, 1));
    write(kPacketsIn, junk);
    EXPECT_THAT(indications().at(0).words, ElementsAre(0, 70));
  }
  // After all the refusals the channel must still carry sound at full level.
  start_voice();
  echo(500);
  EXPECT_NEAR(echo_level(), 0, 0.3);
}

/// The form of a command, with one word changed.
Words with(Words words, std::size_t index, std::uint16_t value) {
  // Works on its own copy, so the good form stays intact for the next case. The index counts
  // payload words from 0.
  words.at(index) = value;
  return words;
}

Words zeros_after(Words words, std::size_t size) {
  // Also shortens a form that is longer than the size.
  words.resize(size);
  return words;
}

TEST_F(Dsp, RefusesEachWordThatTheInterfaceDoesNotAllowAndSaysWhy) {
  open_channel();
  const Words vp = zeros_after({0x1F, 0, 150, 300, 2, 0, 0, 2}, 12);
  const Words handset_ec = {2,      0x3FFF, 20,     3,  32767, 0xFFF7, 8,      0x8000, 0,    66,
                            0xFFFD, 0x1504, 0x1504, 30, 10,    0x8000, 0x0FF0, 0,      1600, 0xFFC4,
                            900,    1,      0xFFF5, 10, 700,   1,      0,      0,      0};
  const Words speaker_ec = [&] {
    Words words = handset_ec;
    // The speaker's form differs from the handset's in just these words; the cases below mix the
    // two to show that each path has its own tuning.
    for (const auto& [word, value] : std::initializer_list<std::pair<std::size_t, int>>{
             {2, 200}, {7, 0x2001}, {13, 20}, {19, -70}, {22, 4}}) {
      words[word] = static_cast<std::uint16_t>(value);
    }
    return words;
  }();
  const Words gains = {15, 0, 0, 66, 0xFFFD, 0, 0, 0};
  // The handset's set of coefficients.
  const Words equalizer = [] {
    Words words{7, 0, 1, 2, 42, 16384, static_cast<std::uint16_t>(-17313), 13338, 0,
                0, 0, 0, 0, 0,  32767, static_cast<std::uint16_t>(-31119), 15840, 0,
                0, 0, 0, 0, 0};
    for (const int value : {-5039, -6723, 16418, 811, -5504}) {
      words.push_back(static_cast<std::uint16_t>(value));
    }
    // 23 words, 5 coefficients, 14 zeros and 5 more make 47, the length that the short form is
    // filled up to as well.
    words.resize(words.size() + 14);
    for (const int value : {-1, -5, 1, 0, 8}) words.push_back(static_cast<std::uint16_t>(value));
    return words;
  }();
  // The low five bits of the first word count the entries, here two: mu-law of 20 ms and comfort
  // noise. The form has 17 words, so the case with 18 is one too many.
  const Words profile = {0x422, 0,      0x107, 0x0D,   0, 0, 0, 0, 0x0900,
                         16,    0xE00D, 4,     0x1065, 3, 0, 0, 0};
  const Words p2p = zeros_after({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 50, 0, 0, 101}, 25);
  const Words mfdet = {0xFF, 0, 1, 0xFFE2, 0, 5, 9, 0xFFE0, 0};
  const Words rtp = {0x7F, 3, 0x1234, 0x5678, 0, 0, 0x80, 0, 0, 0, 0, 1};
  const Words hw_config = kHwConfig;

  // Each good form is taken without a word.
  for (const auto& [code, payload] :
       std::initializer_list<std::pair<std::uint16_t, Words>>{{2054, vp},
                                                              {2056, handset_ec},
                                                              {2056, speaker_ec},
                                                              {62, gains},
                                                              {2097, equalizer},
                                                              {2097, zeros_after({3, 0, 0, 3}, 47)},
                                                              {2062, p2p},
                                                              {2065, mfdet},
                                                              {2059, rtp},
                                                              {2059, zeros_after({1, 99}, 12)},
                                                              {2057, {0x13, 1, 1, 0, 0, 0xFFFF}},
                                                              {1048, {3, 0x4505, 0x0822}},
                                                              {56, profile}}) {
    tell(code, payload);
  }
  // Proves the good forms good, so that a refusal below comes from the changed word.
  ASSERT_THAT(dsp.faults(), testing::IsEmpty());

  const struct {
    const char* what;
    std::uint16_t code;
    Words payload;
    int channel;
    int error;
  } cases[] = {
      {"a playout word", 2054, with(vp, 2, 151), 0, 28},
      {"a playout of 11 words", 2054, Words(vp.begin(), vp.end() - 1), 0, 1},
      {"voice activity detection 1", 2055, zeros_after({11, 1, 0x7FFF}, 8), 0, 204},
      {"the time slot of channel 1", 2057, {0x13, 2, 2, 0, 0, 0xFFFF}, 0, 20},
      {"a peer-to-peer word", 2062, with(p2p, 13, 4), 0, 204},
      {"a static event payload type", 2062, with(p2p, 18, 13), 0, 204},
      {"a receive state machine word", 88, zeros_after({4, 0, 0, 0, 0, 0, 0, 0, 0, 21}, 17), 0,
       204},
      {"a detector level", 2065, with(mfdet, 3, 0xFFE1), 0, 205},
      {"a detector switch", 2065, with(mfdet, 2, 0), 0, 205},
      {"a transmit NMU word", 2079, {3, 2, 6}, 0, 117},
      {"a receive NMU word", 2080, {7, 2, 5, 0xFFB8}, 0, 118},
      {"silence options", 2069, {0, 1}, 0, 204},
      {"an RTP word", 2059, with(rtp, 6, 0x81), 0, 46},
      {"encapsulation 4", 2059, with(rtp, 1, 4), 0, 46},
      {"the handset's tail", 2056, with(handset_ec, 2, 200), 0, 11},
      {"the speaker's hangover", 2056, with(speaker_ec, 13, 30), 0, 11},
      {"the handset's tuning", 2056, with(handset_ec, 22, 4), 0, 11},
      {"a tuning without every parameter", 2056, with(speaker_ec, 1, 0x3FFE), 0, 11},
      {"a mask beyond the parameters", 2056, zeros_after({2, 0x4000}, 29), 0, 11},
      {"a tail beyond 200 ms", 2056, zeros_after({2, 0x0001, 201}, 29), 0, 11},
      {"a mode of neither path", 2056, zeros_after({2, 0x0020, 0, 0, 0, 0, 0, 0x4000}, 29), 0, 11},
      {"a transmit gain beyond 54 dB", 62, with(gains, 3, 109), 0, 204},
      {"a receive gain above 0 dB", 62, with(gains, 4, 1), 0, 204},
      {"a gain word after the four", 62, with(gains, 6, 1), 0, 204},
      {"gains of 7 words", 62, Words(gains.begin(), gains.end() - 1), 0, 1},
      {"the handset with the speaker's codec", 1048, {3, 0x1101, 0x0822}, 0, 204},
      {"a wiring of no path", 1048, {3, 0x1234, 0x0A00}, 0, 204},
      {"gain control mode 1", 1047, {7, 1, 32500, 20}, 0, 204},
      {"a path change of mode 3", 1049, {1, 3}, 0, 204},
      {"a coefficient", 2097, with(equalizer, 20, 1), 0, 204},
      {"the short equalizer form", 2097, zeros_after({3, 0, 0, 2}, 47), 0, 204},
      {"mu-law of payload type 8", 56, with(profile, 8, 0x0908), 0, 50},
      {"mu-law of 15 ms", 56, with(profile, 9, 12), 0, 50},
      {"comfort noise first", 56, with(with(profile, 8, 0xE00D), 10, 0x0900), 0, 50},
      {"G.722, which the DSP lacks", 56, with(profile, 8, 0x6009), 0, 50},
      {"a profile's header", 56, with(profile, 2, 0x108), 0, 50},
      {"an event pair", 56, with(profile, 13, 2), 0, 50},
      {"a profile with a word too many", 56, zeros_after(profile, 18), 0, 50},
      {"a reset of 2", 2067, {0, 2, 2}, 0, 197},
      {"hardware for a channel", 80, hw_config, 0, 10},
      {"16 kHz, which the DSP lacks", 80, with(hw_config, 14, 1), -1, 0},
      {"a hardware word", 80, with(hw_config, 3, 4999), -1, 0},
      {"a tone off word", 9, {0x1000}, 0, 8},
  };
  for (const auto& [what, code, payload, channel, error] : cases) {
    // The list of faults grows through the test, so each case compares with its size just before.
    const std::size_t faults = dsp.faults().size();
    const auto answers = ask(code, payload, channel);
    ASSERT_EQ(answers.size(), 1) << what;
    EXPECT_EQ(answers[0].code, kErrorIndication) << what;
    EXPECT_THAT(answers[0].words, ElementsAre(code, error)) << what;
    ASSERT_EQ(dsp.faults().size(), faults + 1) << what;
    // The newest fault must name the command by its number.
    EXPECT_THAT(dsp.faults().back(), testing::HasSubstr(std::to_string(code))) << what;
  }

  // The header: the priority, and the word after the code.
  for (const Words& header : {Words{10, 0x1001, 9, 0, 0x1001}, Words{10, 0x0801, 9, 1, 0x1001}}) {
    const std::size_t faults = dsp.faults().size();
    // Written directly, because ask can only build a correct header. The first record changes the
    // priority in the channel word, the second puts 1 where 0 belongs.
    write(kCommands, header);
    EXPECT_THAT(indications().at(0).words, ElementsAre(9, 1));
    EXPECT_EQ(dsp.faults().size(), faults + 1);
  }
  // A wrong state is the DSP's ordinary answer, and no fault of the form.
  const std::size_t faults = dsp.faults().size();
  EXPECT_THAT(ask(2051).at(0).words, ElementsAre(2051, 3));
  EXPECT_EQ(dsp.faults().size(), faults);
}

TEST_F(Dsp, BootsOnlyFromEachStepOfTheHandshake) {
  // The two control values differ only in the bit 0x80, which is set to run and clear to halt.
  const auto run_dsp = [] { port::write32(0xA5080000, 0x3E7); };
  const auto halt_dsp = [] { port::write32(0xA5080000, 0x367); };
  // A branch is two words at the start address, the instruction and its target.
  const auto branch = [](std::uint16_t to) {
    poke(0x100, 0x6A00);
    poke(0x102, to);
  };
  const struct {
    const char* step;
    std::function<void()> boot;
  } boots[] = {
      {"every step",
       [&] {
         // The full sequence; each further entry leaves out or alters one step of it.
         poke(0x10FFC, 5);
         poke(0x10FFE, 0);
         branch(0x1400);
         run_dsp();
       }},
      {"no clock multiplier",
       [&] {
         poke(0x10FFE, 0);
         branch(0x1400);
         run_dsp();
       }},
      {"a clock multiplier of 4",
       [&] {
         poke(0x10FFC, 4);
         poke(0x10FFE, 0);
         branch(0x1400);
         run_dsp();
       }},
      {"no busy boot status",
       [&] {
         poke(0x10FFC, 5);
         branch(0x1400);
         run_dsp();
       }},
      {"a branch elsewhere",
       [&] {
         poke(0x10FFC, 5);
         poke(0x10FFE, 0);
         branch(0x1402);
         run_dsp();
       }},
      {"no halt before the branch",
       [&] {
         // Puts a small loop at 0x100 whose branch leads back to 0x100, so the DSP is already
         // running when the real branch is written. The halt then comes too late.
         for (std::uint32_t at = 0x100;
              const std::uint16_t word : {0x2020, 0x2020, 0x6A00, 0x0100, 0x2020, 0x2020}) {
           poke(at, word);
           at += 2;
         }
         run_dsp();  // The park loop.
         poke(0x10FFC, 5);
         poke(0x10FFE, 0);
         branch(0x1400);
         halt_dsp();
         run_dsp();
       }},
  };
  for (const auto& [step, boot] : boots) {
    // Each attempt starts from a fresh program, so a failed boot cannot affect the next one.
    reset_and_download();
    const std::size_t faults = dsp.faults().size();
    boot();
    run(1ms);
    const bool whole = std::string_view(step) == "every step";
    EXPECT_EQ(peek(0x10FFE) == 5, whole) << step;
    // A sequence with a wrong step must both fail to boot and leave exactly one fault.
    EXPECT_EQ(dsp.faults().size(), faults + (whole ? 0 : 1)) << step;
  }

  // A DSP that is set running on what a reset left at its start.
  const std::size_t faults = dsp.faults().size();
  port::tnetv1050_reset_ctrl(port::RESET_DSP, port::IN_RESET);
  port::tnetv1050_reset_ctrl(port::RESET_DSP, port::OUT_OF_RESET);
  // No program and no branch have been written since the reset, so running here is itself the
  // fault.
  port::write32(0xA5080000, 0x3E7);
  EXPECT_EQ(dsp.faults().size(), faults + 1);

  // FIFOs whose indexes the host leaves as they were.
  reset_and_download();
  ASSERT_TRUE(starts());
  EXPECT_EQ(peek(0x10FF6), 0) << "Options";
  EXPECT_EQ(peek(0x10FF8), 0x0100) << "Ver";
  // Acknowledges the announcement without clear_fifo_indexes, the step that open_channel takes
  // first.
  poke(0x10FFE, 0);
  run(1ms);
  // One fault came from the run after the bare reset, the second from the indexes.
  EXPECT_EQ(dsp.faults().size(), faults + 2);
  EXPECT_THAT(dsp.faults().back(), testing::HasSubstr("indexes"));

  // Takes effect with the next boot, when the two words are announced anew.
  dsp.announce_as(1, 0x0101);
  reset_and_download();
  ASSERT_TRUE(starts());
  EXPECT_EQ(peek(0x10FF6), 1);
  EXPECT_EQ(peek(0x10FF8), 0x0101);
}

TEST_F(Dsp, CarriesEachCodecAtEachPacketTimeAcrossTheWrap) {
  // The packet-time word counts codec units: mu-law has 8 for 10 ms, so 16 asks for 20 ms and 160
  // octets.
  const struct {
    std::uint16_t entry;
    int units_per_10ms;
    std::size_t bytes_per_10ms;
    int longest_ms;
  } codecs[] = {{0x0900, 8, 80, 30}, {0x0808, 8, 80, 30}, {0x4412, 4, 10, 80}};
  for (const auto& [entry, units, bytes, longest] : codecs) {
    for (int frames = 1; 10 * frames <= longest; ++frames) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " with " << frames << " frames");
      // Boots anew for each combination, so counters and sequence numbers start over.
      open_channel();
      // The first sequence number and timestamp come from the SSRC.
      start_voice(entry, units * frames, 0xFFFFFFFD);
      const std::vector<Octets> sent = echo(800);
      // 800 ms give 80 packets of one frame but only 10 of eight; one more or less depends on
      // where the first falls.
      ASSERT_NEAR(sent.size(), 80 / frames, 1);
      const std::uint32_t first_timestamp = base::ByteReader(sent[0]).skip(4).be32();
      for (std::size_t i = 0; i < sent.size(); ++i) {
        base::ByteReader in(sent[i]);
        // The marker bit is set on the first packet only, and the low seven bits are the payload
        // type.
        ASSERT_EQ(in.be16(), (i == 0 ? 0x8080 : 0x8000) | (entry & 0x7F));
        // The numbers run 0xFFFD, 0xFFFE, 0xFFFF, 0, so the wrap falls at the fourth packet.
        ASSERT_EQ(in.be16(), (0xFFFD + i) % 0x10000);
        // A 10 ms frame is 80 samples. The cast lets the expected value wrap at 32 bits as the
        // timestamp does.
        ASSERT_EQ(in.be32(), static_cast<std::uint32_t>(first_timestamp + 80 * frames * i));
        ASSERT_EQ(in.be32(), 0xFFFFFFFD);
        ASSERT_EQ(in.remaining(), bytes * frames);
      }
      // Shows that the timestamps begin within 65,536 of their upper end.
      EXPECT_GT(first_timestamp, 0xFFFF0000);
      EXPECT_NEAR(echo_level(), 0, 1);
      EXPECT_EQ(statistics(2).long_at(40), 0) << "lost";
      // The wrap is counted once and, by the check before, not mistaken for lost packets.
      EXPECT_EQ(statistics(2).words.at(38), 1) << "sequence wraps";
    }
  }
}

TEST_F(Dsp, SmoothsJitterConcealsLossAndCountsBoth) {
  open_channel();
  start_voice();
  // A fixed seed gives the same delays in each run.
  std::minstd_rand random(1);
  int count = 0;
  int lost = 0;
  const auto sent = echo(10'000, [&](Octets&) {
    // Ten seconds hold about 500 packets of 20 ms. The last ones return without delay, so that
    // none is still on the way when the counters are read.
    if (++count > 495) return std::vector{0};
    // Packets 10, 30, 50 and so on up to 490 are lost, 25 in all; the others take 0 to 40 ms and
    // can overtake each other.
    if (count % 20 != 10) return std::vector{static_cast<int>(random() % 41)};
    ++lost;
    return std::vector<int>{};
  });
  EXPECT_LE(dropouts(2000, 10'000), 8);

  const Indication counts = statistics(2);
  EXPECT_EQ(counts.long_at(2), sent.size());
  // Each packet has 160 octets of mu-law, one for each sample of 20 ms.
  EXPECT_EQ(counts.long_at(14), 160 * sent.size());
  EXPECT_EQ(counts.long_at(40), lost);
  EXPECT_EQ(counts.long_at(48), sent.size() - lost);
  EXPECT_EQ(counts.long_at(36), 0x12345678);
  // Two delays that are uniform over 40 ms differ by a third of that on average.
  EXPECT_NEAR(counts.long_at(10), 8 * 40 / 3, 50);
  const int concealed = statistics(8).words.at(5);
  // A lost packet leaves two frames of 10 ms to conceal, so 25 losses need at least 50. The upper
  // bound allows 40 more for packets that came too late.
  EXPECT_GE(concealed, 2 * lost);
  EXPECT_LE(concealed, 2 * lost + 40) << "late packets are being thrown away";

  EXPECT_EQ(ask(2067, {6, 0x101F, 1}).size(), 8) << "every question has its answer";
  // The 1 that ended the command before has cleared the counters after they were reported.
  EXPECT_EQ(statistics(2).long_at(2), 0);
}

TEST_F(Dsp, FollowsASenderThatJumpsOrDoublesItsPackets) {
  open_channel();
  start_voice();
  echo(500);
  for (const std::size_t changed_byte : {2, 4, 5, 8}) {  // The sequence, the timestamp, the SSRC.
    echo(600, [&](Octets& packet) {
      // The same bit changes in each packet, so the stream jumps once when a round starts and once
      // more when it ends. In octet 2 this moves the sequence number by 16,384.
      packet[changed_byte] ^= 0x40U;
      // Two delays return each packet twice, 1 ms and 3 ms after it was sent.
      return std::vector{1, 3};
    });
    EXPECT_NEAR(echo_level(), 0, 0.5) << changed_byte;
  }
  EXPECT_EQ(statistics(2).long_at(40), 0) << "lost";
  // No packets arrive now. 400 ms leave 200 for the fade before the 200 that echo_level measures.
  run(400ms);
  EXPECT_LT(echo_level(), -80) << "concealment must fade out";
}

TEST_F(Dsp, PlaysPacketsWithEveryHeaderOptionAndDropsDamagedOnes) {
  open_channel();
  start_voice();
  echo(500, [](Octets& packet) {
    packet[0] = 0xB1;  // Padding, an extension and a contributing source.
    // Follows the fixed 12 octets: four for the source, then an extension header that announces
    // one word of four octets.
    packet.insert(packet.begin() + 12, {1, 2, 3, 4, 0xBE, 0xDE, 0, 1, 9, 9, 9, 9});
    // The last octet of the padding gives its length, itself included: 3.
    packet.insert(packet.end(), {0, 0, 3});
    return std::vector{1};
  });
  EXPECT_NEAR(echo_level(), 0, 0.3);

  // Twelve octets of header and four more, whose value serves as extension length, padding count
  // or plain payload.
  const auto header = [](std::uint8_t flags, std::uint8_t type, std::uint8_t last) {
    return Octets{flags, type, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, last, last, last, last};
  };
  // In turn: too short for a header, version 1, 15 sources that do not fit, an extension of 0xFFFF
  // words, padding of 200 octets in a packet of 16, and a sound header with an unknown payload
  // type. The first five count as invalid headers, the last as an invalid type.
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
  // Catches whatever the simulation prints while it is under strain; the test wants no output at
  // all.
  testing::internal::CaptureStderr();
  echo(60'000, [&](Octets& packet) {
    // Between 12 and 511 octets, so some packets are a bare header and others hold much more than
    // their time.
    packet.resize(12 + random() % 500, 0x55);
    // Shifts the timestamp by up to 3840 samples, and the next line replaces its lowest octet.
    packet[6] += random() % 16;
    packet[7] = random();
    // Zero, one or two copies, both with the same delay of up to 199 ms.
    return std::vector(random() % 3, static_cast<int>(random() % 200));
  });
  // Two seconds of ordinary echo, after which the level must be back to normal.
  echo(2000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NEAR(echo_level(), 0, 1);
}

TEST_F(Dsp, GainsMuteAndSidetoneChangeTheSamples) {
  open_channel();
  // No voice is running yet, so the microphone reaches the earpiece only as sidetone, here at -18
  // dB.
  port::write32(0xA5080344, 0x80 + 8 * 3 + 7);
  run(300ms);
  EXPECT_NEAR(echo_level(), -18, 0.3);
  // Sidetone must be out of the way before the steps below, or the muted ones could not reach -120
  // dB.
  port::write32(0xA5080344, 0xBF);
  start_voice();

  Words receive_gain(29);
  receive_gain[0] = 2;
  // Bit n of the mask selects word n + 2, so 0x0040 takes word 8. Its value of 8 half decibels
  // raises the level by 4 dB.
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
  // The steps build on each other: -6 dB, then 3 less for -9, then 4 more for -5, which is also
  // the level that returns once the mute ends.
  for (const auto& [code, payload, level] : steps) {
    tell(code, payload);
    // Twice the stretch that echo_level looks at, so the sound from before a change is no longer
    // measured.
    echo(400);
    EXPECT_NEAR(echo_level(), level, 0.3) << code;
  }
}

TEST_F(Dsp, PlaysToneProgramsInTurnAndTowardsTheNetwork) {
  open_channel();
  const auto tone = [](std::uint16_t direction, const Words& program) {
    // The payload holds the two frequencies and their amplitudes, 400 Hz at 8000 and 1000 Hz at
    // 2000, then the direction and the program.
    Words payload{400, 1000, 0, 0, 8000, 2000, 0, 0, direction};
    payload.insert(payload.end(), program.begin(), program.end());
    tell(10, payload);
  };
  // Taken before the first command, as the stretches below count from the start of the first tone.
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
    // Five milliseconds at both ends are left out, so a slightly shifted edge does not spoil the
    // level. The remaining time holds whole periods of both tones, which keeps them apart.
    EXPECT_NEAR(heard(400, start + from + 5, start + to - 5), low, 30) << from;
    EXPECT_NEAR(heard(1000, start + from + 5, start + to - 5), high, 30) << from;
  }

  tone(0x1001, {0x1300, 0x3000, 0x5000, 0});  // No time at all, for ever.
  // The program before this takes no time and repeats for ever; the DSP must still get on to voice
  // and the next tone.
  start_voice();
  tone(0x1002, {0x1200, 0});
  run(5ms);
  const int unanswered = now_ms();
  echo(10);
  // Nothing has come back from the network yet, so the tone sent there must not be heard directly.
  EXPECT_EQ(heard(1000, unanswered, now_ms()), 0);
  echo(500);
  // Now the tone returns with the echoed packets, at the amplitude it was given.
  EXPECT_NEAR(heard(1000, now_ms() - 200, now_ms()), 2000, 60);
  tell(9, {0x1001});
  // Tone packets already on their way have been played out before the 200 ms that are measured.
  echo(400);
  EXPECT_LT(heard(1000, now_ms() - 200, now_ms()), 20);
}

TEST_F(Dsp, WakesNobodyWhileIdle) {
  open_channel();
  start_voice();
  // While voice runs, the DSP has to be woken at least every 10 ms for its next frame.
  EXPECT_LE(host::next_activity(), host::now() + 10ms);
  tell(5);
  run(1ms);
  // After command 5 nothing may be scheduled within the hour, so an idle DSP costs the simulation
  // no work.
  EXPECT_GT(host::next_activity(), host::now() + 1h);
}

}  // namespace
}  // namespace tests
