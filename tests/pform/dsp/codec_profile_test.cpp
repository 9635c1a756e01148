// The profile that each call offers the DSP, for every codec that can be chosen, packet time and
// set of usable codecs, and the frame size and codec of each payload type sent.
#include "pform/application/dsp/api/codec_profile.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "host/program/events.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/dtmf/event_sender.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/task.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/pform/dsp/trace_key.h"
#include "tests/support/console_listener.h"
#include "tests/support/on_network.h"
#include "tests/support/shell_routine.h"

namespace orv {
namespace {

using testing::ElementsAreArray;

using tests::Console;

struct Codec {
  std::uint8_t* usable;
  std::uint16_t type;
  std::uint16_t payload_type;
  /// The packet times it accepts; none for any time.
  std::vector<int> accepted;
  /// Its frame size in bits for an accepted packet time.
  int (*bits)(int ms);
  /// The packet time it takes when it does not accept the requested one.
  int default_ms;
  /// Its frame size and packet time when the chosen codec is not usable.
  int fallback_bits;

  [[nodiscard]] bool accepts(int ms) const {
    return accepted.empty() || std::ranges::find(accepted, ms) != accepted.end();
  }
  /// Whole frames of 5 ms for G.711 and G.722, a fixed 10 for iLBC, else frames of 10 ms.
  [[nodiscard]] std::uint16_t packet_time_word(int ms) const {
    if (type == 0xCB) return 10;
    const bool five_ms_frames = payload_type == 0 || payload_type == 8 || payload_type == 9;
    return static_cast<std::uint16_t>(4 * (ms / (five_ms_frames ? 5 : 10)));
  }
};

const std::vector<int> kTensTo80{10, 20, 30, 40, 50, 60, 70, 80};
const std::vector<int> kTensTo30{10, 20, 30};

/// In the order of the profile, after the chosen codec.
const Codec kCodecs[] = {
    {&G723_1_v, 0x51, 4, {30, 60}, [](int ms) { return ms * 64 / 10; }, 30, 192},
    {&G729AB_v, 0x44, 18, kTensTo80, [](int ms) { return ms * 8; }, 20, 160},
    {&G711Ulaw_v, 0x09, 0, kTensTo30, [](int ms) { return ms * 64; }, 20, 1280},
    {&G711Alaw_v, 0x08, 8, kTensTo30, [](int ms) { return ms * 64; }, 20, 1280},
    {&G726_32K_v, 0x0C, 2, kTensTo30, [](int ms) { return ms * 32; }, 30, 960},
    {&G722_64_v, 0x60, 9, kTensTo30, [](int ms) { return ms * 64; }, 20, 1920},
    {&iLBC_v, 0xCB, 116, {}, [](int) { return 304; }, 20, 304},
};
const Codec& kG723 = kCodecs[0];
const Codec& kG729 = kCodecs[1];
const Codec& kUlaw = kCodecs[2];
const Codec& kAlaw = kCodecs[3];
const Codec& kG726 = kCodecs[4];
const Codec& kG722 = kCodecs[5];
const Codec& kIlbc = kCodecs[6];
/// When the chosen codec is not usable.
const Codec* const kFallbackOrder[] = {&kUlaw, &kAlaw, &kG723, &kG729, &kG726, &kG722, &kIlbc};

/// The packet time at which a fallback codec has its fallback frame size.
int fallback_ms(const Codec& codec) {
  if (codec.accepted.empty()) return codec.default_ms;
  int ms = 10;
  while (codec.bits(ms) != codec.fallback_bits) ms += 10;
  return ms;
}

struct Entry {
  std::uint16_t type, payload_type;
  int packet_ms;
  std::uint16_t packet_time_word;
  int bits;
};

/// One of each usable codec: the chosen one first, each at the requested time when it accepts it.
std::vector<Entry> expected_entries(int chosen, int packet_ms) {
  std::vector<Entry> entries;
  const auto* selected = std::ranges::find(kCodecs, chosen, &Codec::type);
  if (selected != std::end(kCodecs) && *selected->usable != 0) {
    std::vector<const Codec*> order{selected};
    for (const Codec& codec : kCodecs) {
      if (&codec != selected) order.push_back(&codec);
    }
    for (const Codec* codec : order) {
      if (*codec->usable == 0) continue;
      const int ms = codec->accepts(packet_ms) ? packet_ms : codec->default_ms;
      entries.push_back(
          {codec->type, codec->payload_type, ms, codec->packet_time_word(ms), codec->bits(ms)});
    }
  } else {
    for (const Codec* codec : kFallbackOrder) {
      if (*codec->usable == 0) continue;
      const int ms = fallback_ms(*codec);
      entries.push_back({codec->type, codec->payload_type, ms, codec->packet_time_word(ms),
                         codec->fallback_bits});
    }
  }
  // Comfort noise, in one frame of 10 ms.
  if (SID_p != 0) entries.push_back({0xE0, 13, 10, 4, 8});
  return entries;
}

/// The usable codecs that the cases set are put back by the command log.
class Profile : public CommandLog {
 protected:
  ~Profile() override { main_mcb.mcb_spy_dspapi = key_; }

  /// Starts the executive, with the trace of the DSP's commands shown from its lowest level.
  static void trace_commands() {
    main_mcb.mcb_spy_dspapi = start_with_trace_key("DSPAPI", SPY_INFO);
  }

  /// The console's lines since the last call: those of the trace of the profile's entries and
  /// events, and those that are not traced.
  std::pair<std::string, std::string> take_lines() {
    port::taskDelay(1);
    const std::string text = console_.take();
    std::string trace;
    std::string printed;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at + 1);
      at = end == std::string::npos ? text.size() : end + 1;
      if (const std::size_t mark = line.find(" : "); mark != std::string::npos) {
        const std::string traced = line.substr(mark + 3);
        if (traced.starts_with("DSPAPI:TCID(0) VP(") || traced.starts_with("DSPAPI:TCID(0) PP-")) {
          trace += traced;
        }
      } else {
        printed += line;
      }
    }
    return {trace, printed};
  }

  Console console_;

 private:
  SpyKey key_ = main_mcb.mcb_spy_dspapi;
};

// Before the DSP has told which codecs it has, the telephone offers the two G.711 laws alone,
// with comfort noise.
TEST_F(Profile, BeforeTheDspTellsItsCodecsOnlyG711AndComfortNoiseAreOffered) {
  with_fifos([&] {
    for (const int chosen : {0x51, 0x44, 0x09, 0x08, 0x0C, 0x60, 0xCB}) {
      dsp_profile_define(0, chosen, 20, 101);
      const std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 1U);
      const Words& words = sent[0].payload;
      ASSERT_EQ(words.size(), 8U + 2 * 3 + 5);
      EXPECT_EQ(words[0], 0x423) << chosen;
      EXPECT_EQ(words[8], chosen == 0x08 ? 0x0808 : 0x0900) << chosen;
      EXPECT_EQ(words[10], chosen == 0x08 ? 0x0900 : 0x0808) << chosen;
      EXPECT_EQ(words[12], 0xE00D) << chosen;
    }
  });
}

// A first codec with no packet time, as iLBC takes one, gives digit events the step of 20 ms.
TEST_F(Profile, AFirstCodecWithNoPacketTimeGivesDigitsTheStepOf20Milliseconds) {
  with_fifos([&] {
    tests::attach_to_network();
    const port::ScopedSocket sender(port::SocketType::udp);
    const port::ScopedSocket peer(port::SocketType::udp);
    constexpr base::Endpoint kPeer{tests::kOwnAddress, 20000};
    ASSERT_EQ(port::bind(peer, kPeer), port::OK);
    port::setsockopt(peer, port::SocketOption::non_blocking, 1);

    iLBC_v = 1;
    dsp_profile_define(0, 0xCB, 0, 101);
    mDTMF_QueMake();
    mDTMF_Flush();
    mDTMF_Send("5");
    const std::uint8_t header[12] = {0x80, 0, 0x12, 0x34, 0, 0, 1, 0, 0xAB, 0xCD, 0xEF, 0x01};
    std::vector<unsigned> durations;
    for (int packet = 0; packet < 12; ++packet) {
      if (mDTMF_SendCheck_sRTP(sender, header, kPeer, false) != 0) break;
      port::taskDelay(1);
      std::array<std::uint8_t, 64> event{};
      ASSERT_EQ(port::recvfrom(peer, event), 16);
      durations.push_back(base::ByteReader(event).skip(14).be16());
    }
    EXPECT_THAT(durations,
                testing::ElementsAre(0, 160, 320, 480, 640, 800, 960, 1120, 1280, 1280, 1280));
  });
}

TEST_F(Profile, EachChosenCodecAndPacketTimeOffersTheUsableCodecsInTheirOrder) {
  std::vector<std::uint8_t*> flags{&G723_1_v,   &G729AB_v,  &G711Ulaw_v, &G711Alaw_v,
                                   &G726_32K_v, &G722_64_v, &iLBC_v,     &SID_p};
  // Bits of `flags`: all, the initial ones, each codec alone, all but each.
  std::vector<unsigned> usable_sets{0xFF, 0x8C};
  for (unsigned codec = 0; codec < 7; ++codec) {
    usable_sets.push_back(1U << codec);
    usable_sets.push_back(0xFFU & ~(1U << codec));
  }
  const int chosen_codecs[] = {0x51, 0x44, 0x09, 0x08, 0x0C, 0x60, 0xCB, 0x77, 0};
  const int packet_times[] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 81, 90, 120};
  with_fifos([&] {
    trace_commands();
    for (const unsigned usable : usable_sets) {
      for (std::size_t flag = 0; flag < flags.size(); ++flag) *flags[flag] = usable >> flag & 1U;
      for (const int chosen : chosen_codecs) {
        for (const int packet_ms : packet_times) {
          SCOPED_TRACE(testing::Message() << "usable 0x" << std::hex << usable << ", codec 0x"
                                          << chosen << std::dec << " at " << packet_ms << " ms");
          const int event_payload_type = 96 + packet_ms % 11;
          take_lines();
          dsp_profile_define(0, chosen, packet_ms, event_payload_type);
          const std::vector<Entry> entries = expected_entries(chosen, packet_ms);
          const auto count = static_cast<std::uint16_t>(entries.size());
          Words words{static_cast<std::uint16_t>(0x420 + count), 0, 0x107, 0x0D, 0, 0, 0, 0};
          std::string printed = "dsp_profile_define: codec = " + std::to_string(chosen) +
                                ", ptime = " + std::to_string(packet_ms) + "\n";
          std::string traced;
          for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            words.push_back(static_cast<std::uint16_t>(entry.type << 8U | entry.payload_type));
            words.push_back(entry.packet_time_word);
            std::array<char, 100> line{};
            std::snprintf(line.data(), line.size(),
                          " codec_type[%zu]=%d,  payload_type[%zu]= %d, ptime[%zu] = %d\n", i,
                          entry.type, i, entry.payload_type, i, entry.packet_ms);
            printed += line.data();
            std::snprintf(line.data(), line.size(),
                          "DSPAPI:TCID(0) VP(%zu)-PT(%d) CODECT(%d) VIF(%d:%d)\r\n", i,
                          entry.payload_type, entry.type, entry.bits, entry.packet_time_word / 4);
            traced += line.data();
          }
          std::array<char, 100> pair{};
          std::snprintf(pair.data(), pair.size(), "DSPAPI:TCID(0) PP-0x%04x, 0x0003\r\n",
                        0x1000 + event_payload_type);
          traced += pair.data();
          words.insert(words.end(),
                       {static_cast<std::uint16_t>(0x1000 + event_payload_type), 3, 0, 0, 0});
          const std::vector<Command> sent = taken();
          ASSERT_EQ(sent.size(), 1U);
          EXPECT_EQ(sent[0].code, 56);
          EXPECT_EQ(sent[0].length, 8 + 4 * count + 26);
          EXPECT_THAT(sent[0].payload, ElementsAreArray(words));
          const auto [trace, console] = take_lines();
          EXPECT_EQ(console, printed);
          EXPECT_EQ(trace, traced);
        }
      }
    }
  });
}

/// The frame size of a packet of `ms` by the codec's rule, for a codec type.
int expected_bits(int type, int ms) {
  const auto* codec = std::ranges::find(kCodecs, type, &Codec::type);
  if (codec == std::end(kCodecs)) return 1920;
  constexpr int kOtherwiseMs = 30;
  return codec->bits(codec->accepts(ms) ? ms : kOtherwiseMs);
}

TEST(FrameSize, EachCodecHasTheBitsOfItsPacketTimeOrOf30Milliseconds) {
  for (const int type : {0x51, 0x44, 0x09, 0x08, 0x0C, 0x60, 0xCB, 0xE0, 0x43, 0}) {
    for (int ms = -10; ms <= 130; ++ms) {
      EXPECT_EQ(get_vifsize_from_ptime(type, ms), expected_bits(type, ms))
          << "codec 0x" << std::hex << type << std::dec << " at " << ms << " ms";
    }
  }
}

TEST_F(CommandLog, EncodeConfigSendsTheCodecAndFrameSizeOfEachPayloadType) {
  with_fifos([&] {
    for (int payload_type = 0; payload_type < 256; ++payload_type) {
      const auto* codec = std::ranges::find(kCodecs, payload_type, &Codec::payload_type);
      const int type = codec != std::end(kCodecs) ? codec->type : 0x09;
      for (const int ms : {10, 20, 30, 40, 60, 80, 90}) {
        dsp_encode_config(1, payload_type, ms);
        const std::vector<Command> sent = taken();
        ASSERT_EQ(sent.size(), 1U);
        EXPECT_EQ(sent[0].code, 2060);
        EXPECT_EQ(sent[0].channel_word, 0x0802);
        EXPECT_THAT(sent[0].payload,
                    ElementsAreArray(Words{0x0E, 1, 0, static_cast<std::uint16_t>(type),
                                           static_cast<std::uint16_t>(payload_type & 0x7F),
                                           static_cast<std::uint16_t>(expected_bits(type, ms))}))
            << "payload type " << payload_type << " at " << ms << " ms";
      }
    }
  });
}

// A developer selects the codec of a payload type from the shell as the telephone does.
TEST_F(CommandLog, TheShellsEncodeConfigSendsTheCodecOfThePayloadType) {
  with_fifos([&] {
    EXPECT_NE(
        tests::call_number("dsp_encode_config", {{.number = 1}, {.number = 18}, {.number = 40}}),
        0xFF)
        << "a message that cannot be written";
    const std::vector<Command> sent = taken();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].code, 2060);
    EXPECT_EQ(sent[0].channel_word, 0x0802);
    EXPECT_THAT(sent[0].payload, ElementsAreArray(Words{0x0E, 1, 0, 0x44, 18, 320}));
  });
}

}  // namespace
}  // namespace orv
