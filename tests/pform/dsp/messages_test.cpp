// The firmware's side of the FIFOs, with plain memory in the DSP's place.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <vector>

#include "host/board/bus.h"
#include "pform/application/dsp/api/codec_profile.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/application/dsp/loader/fifos.h"
#include "port/shell.h"
#include "tests/pform/dsp/saved_codecs.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Words = std::vector<std::uint16_t>;

class DspMessages : public testing::Test {
 protected:
  // Word addresses. Each FIFO has its in index, and its out index two words further.
  static constexpr unsigned kHpi = 0x100;
  static constexpr unsigned kIndicationsIn = 0x122;
  static constexpr unsigned kCommandsIn = 0x126;
  static constexpr unsigned kIndications = 0x200;
  static constexpr unsigned kCommands = 0x300;
  static constexpr unsigned kSize = 64;
  static inline const Words kDescription = {19, 0x0100, 1, 1,     0,     0x20, 2,  //
                                            0,  2,      0, 0x100, kSize, 0,        //
                                            0,  4,      0, 0x200, kSize, 0};

  void put(unsigned word_address, const Words& words) {
    base::ByteWriter out(memory_.bytes().subspan(2 * word_address));
    for (const std::uint16_t word : words) out.be16(word);
  }
  std::uint16_t at(unsigned word_address) {
    return base::ByteReader(memory_.bytes()).seek(2 * word_address).be16();
  }

  void with_fifos(const std::function<void()>& body) {
    tests::in_task([&] {
      put(kHpi, kDescription);
      ASSERT_EQ(dsp_hpi_mgr_init(kHpi), 1);
      body();
    });
  }

  Words take_command() {
    Words words;
    for (unsigned out = at(kCommandsIn + 2); out != at(kCommandsIn); out = (out + 1) % kSize) {
      words.push_back(at(kCommands + out));
    }
    put(kCommandsIn + 2, {at(kCommandsIn)});
    return words;
  }

  Words take_payload() {
    const Words words = take_command();
    return {words.begin() + 4, words.begin() + words.at(0) / 2};
  }

  static void receive(const Words& words) {
    std::vector<std::uint8_t> bytes(2 * words.size());
    base::ByteWriter out(bytes);
    for (const std::uint16_t word : words) out.be16(word);
    dsp_recv_msg(bytes);
  }

 private:
  SavedCodecs codecs_;
  host::Memory memory_{0xA4000000, 0x20000, std::chrono::nanoseconds(100)};
};

TEST_F(DspMessages, RefusesAnInvalidDescription) {
  with_fifos([&] {
    const std::pair<unsigned, std::uint16_t> wrong[] = {
        {0, 65}, {1, 2}, {2, 7}, {3, 16}, {4, 0x8000}, {6, 3}, {6, 0x0202}, {9, 0x0010}};
    for (const auto& [word, value] : wrong) {
      put(kHpi, kDescription);
      put(kHpi + word, {value});
      EXPECT_EQ(dsp_hpi_mgr_init(kHpi), 0) << word;
      EXPECT_EQ(dsp_write_sig_to_fifo(std::array<std::uint8_t, 8>{}), 0);
    }
  });
}

// A description may be 64 words long, and have 6 FIFOs towards the host and 16 in all. Its index
// area and each FIFO's data may end at the end of the DSP's memory, and not beyond.
TEST_F(DspMessages, TakesADescriptionAtEachOfItsLimits) {
  with_fifos([&] {
    struct Layout {
      std::uint16_t words = 19, to_host = 1, to_dsp = 1;
      std::uint32_t index_offset = 0x80;  ///< In words from the description.
      std::uint32_t first_start = 0x200;  ///< Of the first FIFO's data, likewise.
    };
    const auto description = [](const Layout& layout) {
      const auto high = [](std::uint32_t value) {
        return static_cast<std::uint16_t>(value >> 16U);
      };
      const auto low = [](std::uint32_t value) { return static_cast<std::uint16_t>(value); };
      Words all{layout.words,
                0x0100,
                layout.to_host,
                layout.to_dsp,
                high(layout.index_offset),
                low(layout.index_offset),
                2};
      for (std::uint16_t fifo = 0; fifo < layout.to_host + layout.to_dsp; ++fifo) {
        const bool first = fifo == 0 || fifo == layout.to_host;
        const std::uint32_t start = fifo == 0 ? layout.first_start : 0x200 + 0x40U * fifo;
        all.insert(all.end(), {0, static_cast<std::uint16_t>(first ? 2 : 0), high(start),
                               low(start), kSize, 0});
      }
      return all;
    };
    // The words of DSP memory that lie beyond the description.
    constexpr std::uint32_t kBeyond = 0x100000 - kHpi;
    const struct {
      Layout layout;
      int valid;
    } cases[] = {
        {{.words = 64}, 1},
        {{.words = 65}, 0},
        {{.to_host = 6}, 1},
        {{.to_host = 7}, 0},
        {{.to_host = 6, .to_dsp = 10}, 1},
        {{.to_host = 6, .to_dsp = 11}, 0},
        {{.to_dsp = 15}, 1},
        {{.to_dsp = 16}, 0},
        // Each FIFO has two index words, four apart, and the last index ends the area.
        {{.index_offset = kBeyond - 10}, 1},
        {{.index_offset = kBeyond - 9}, 0},
        {{.first_start = kBeyond - kSize}, 1},
        {{.first_start = kBeyond - kSize + 1}, 0},
    };
    for (const auto& [layout, valid] : cases) {
      put(kHpi, description(layout));
      EXPECT_EQ(dsp_hpi_mgr_init(kHpi), valid)
          << layout.words << " words, " << layout.to_host << " FIFOs to the host, " << layout.to_dsp
          << " to the DSP, index area at " << layout.index_offset << ", first FIFO at "
          << layout.first_start;
    }
  });
}

// The versions 0 and 1 know only mode 2; the version 0x0100 also knows the modes 1 and 4.
TEST_F(DspMessages, TakesTheModesThatItsVersionKnows) {
  with_fifos([&] {
    const struct {
      std::uint16_t version;
      std::uint16_t mode;
      int valid;
    } cases[] = {
        {0, 2, 1},      {1, 2, 1},      {0x0100, 2, 1}, {0x0100, 1, 1}, {0x0100, 4, 1},
        {0, 1, 0},      {1, 1, 0},      {0, 4, 0},      {1, 4, 0},      {0x0100, 3, 0},
        {0x0100, 0, 0}, {0x0100, 8, 0}, {2, 2, 0},      {0x0101, 2, 0}, {0x0200, 1, 0},
    };
    for (const auto& [version, mode, valid] : cases) {
      put(kHpi, kDescription);
      put(kHpi + 1, {version});
      put(kHpi + 6, {mode});
      EXPECT_EQ(dsp_hpi_mgr_init(kHpi), valid) << std::hex << version << " " << mode;
    }
  });
}

TEST_F(DspMessages, TakesForVoiceTheFifoOfTheVoiceClassAlone) {
  tests::in_task([&] {
    // Two more FIFOs towards the DSP: one of the voice class, and one with a further bit.
    Words description = kDescription;
    description[0] = 31;
    description[3] = 3;
    description.insert(description.end(),
                       {0, 0x8000, 0, 0x300, kSize, 0, 0, 0x8008, 0, 0x380, kSize, 0});
    put(kHpi, description);
    ASSERT_EQ(dsp_hpi_mgr_init(kHpi), 1);
    EXPECT_EQ(dsp_write_rtp_to_fifo(std::array<std::uint8_t, 4>{1, 2, 3, 4}), 1);
    EXPECT_EQ(at(0x400), 0x0102);
    EXPECT_EQ(at(kCommandsIn + 4), 2) << "the in index of the voice FIFO";
    EXPECT_EQ(at(kCommandsIn + 8), 0);
  });
}

// The developer's malformed record: 100 zero bytes, into the control FIFO (0) or the voice FIFO
// (1), and nowhere for any other kind.
TEST_F(DspMessages, TriesTheDspWithAMalformedRecordInTheFifoOfItsKind) {
  tests::in_task([&] {
    Words description = kDescription;
    description[0] = 25;
    description[3] = 2;
    description.insert(description.end(), {0, 0x8000, 0, 0x300, kSize, 0});
    const auto typed = [](std::int64_t kind) {
      const port::ShellSymbol* symbol = port::ShellSymbol::first;
      while (symbol != nullptr && std::string_view(symbol->name) != "make_dsp_error") {
        symbol = symbol->next;
      }
      EXPECT_NE(symbol, nullptr);
      const port::ShellValue argument{.number = kind};
      return symbol != nullptr ? symbol->invoke(std::span(&argument, 1))->number : -1;
    };
    for (const std::int64_t kind : {0, 1, 2, -1}) {
      put(kHpi, description);
      put(kCommandsIn, Words(8, 0));
      put(kCommands, Words(kSize, 0xAAAA));
      put(kCommands + 0x100, Words(kSize, 0xAAAA));
      ASSERT_EQ(dsp_hpi_mgr_init(kHpi), 1);
      // The answer is 1 for a record written, and 0 when there was nowhere to write it.
      EXPECT_EQ(typed(kind), kind == 0 || kind == 1 ? 1 : 0) << kind;
      EXPECT_EQ(at(kCommandsIn), kind == 0 ? 50 : 0) << kind;
      EXPECT_EQ(at(kCommandsIn + 4), kind == 1 ? 50 : 0) << kind;
      for (const unsigned data : {kCommands, kCommands + 0x100}) {
        const bool written = (kind == 0 && data == kCommands) || (kind == 1 && data != kCommands);
        EXPECT_EQ(at(data), written ? 0 : 0xAAAA) << kind;
        EXPECT_EQ(at(data + 49), written ? 0 : 0xAAAA) << kind;
        EXPECT_EQ(at(data + 50), 0xAAAA) << kind;
      }
    }
  });
}

TEST_F(DspMessages, FramesCommandsAndSplitsThemAtTheEndOfTheRing) {
  with_fifos([&] {
    put(kCommandsIn, {kSize - 6, 0, kSize - 6});
    dsp_tone_off(1);
    EXPECT_EQ(at(kCommandsIn), 0);
    EXPECT_EQ(dsp_write_sig_to_fifo(std::array<std::uint8_t, 8>{}), 0) << "it is not empty";
    EXPECT_THAT(take_command(), ElementsAre(10, 0x0802, 9, 0, 0x1001, 0));

    put(kCommandsIn, {kSize - 3, 0, kSize - 3});
    dsp_stats_req(0, DSP_STATS_RXTX, 4, 1);
    EXPECT_THAT(take_command(), ElementsAre(14, 0x0801, 2067, 0, 4, 2, 1, 0));

    dsp_ec_config(0, 0, 0x2000, {75, -6, 4, 1, 5, 325, 16000});
    EXPECT_EQ(take_payload(),
              (Words{2,      0x3FFF, 200,    5,  325, 1,     8,      0x2001, 4,    75,
                     0xFFFA, 0x1504, 0x1504, 20, 10,  16000, 0x0FF0, 0,      1600, 0xFFBA,
                     900,    1,      4,      10, 700, 1,     0,      0,      0}));
  });
}

TEST_F(DspMessages, LeavesInTheFifoTheRecordsThatDoNotFit) {
  with_fifos([&] {
    put(kIndications + kSize - 4, {10, 1, 0xAAAA, 0});
    put(kIndications, {0xBBBB, 0, 8, 1, 0xCCCC, 0});
    put(kIndicationsIn, {6, 0, kSize - 4});
    std::array<std::uint8_t, 16> buffer{};
    ASSERT_EQ(dsp_read_sig_from_fifo(buffer), 12);
    EXPECT_EQ(buffer[8], 0xBB);
    ASSERT_EQ(dsp_read_sig_from_fifo(buffer), 8);
    EXPECT_EQ(buffer[4], 0xCC);
    EXPECT_EQ(dsp_read_sig_from_fifo(buffer), 0);
    put(kIndicationsIn, {kSize});
    EXPECT_EQ(dsp_read_sig_from_fifo(buffer), 0) << "the index is outside the ring";
  });
}

TEST_F(DspMessages, BuildsProfilesFromTheCodecsThatTheDspAnnounces) {
  with_fifos([&] {
    const auto entries = [&](int codec, int packet_ms) {
      dsp_profile_define(0, codec, packet_ms, 101);
      const Words words = take_payload();
      EXPECT_EQ(words.size(), 13 + 2 * (words.at(0) - 0x420));
      EXPECT_THAT(Words(words.end() - 5, words.end()), ElementsAre(0x1065, 3, 0, 0, 0));
      return Words(words.begin() + 8, words.end() - 5);
    };
    EXPECT_THAT(entries(8, 40), ElementsAre(0x0808, 16, 0x0900, 16, 0xE00D, 4));
    EXPECT_THAT(entries(0x44, 30), ElementsAre(0x0900, 16, 0x0808, 16, 0xE00D, 4));

    // A short record and its padding, the restart indication, and one that is cut off.
    Words messages{10, 0x0801, 101, 0, 7, 0, 60, 0, 100, 0, 0x8014};
    messages.resize(6 + 30);
    messages[10 + 11] = 0x0004;
    messages.insert(messages.end(), {60, 0, 100, 0, 0});
    receive(messages);
    const Words hw_config = take_command();
    ASSERT_EQ(hw_config.size(), 32);
    EXPECT_EQ(hw_config[1], 0x0800);
    EXPECT_EQ(hw_config[4 + 14], 1) << "16 kHz";
    EXPECT_THAT(dsp_info_str(),
                HasSubstr("G.711 64Kbps A-law disabled\nG.711 64Kbps u-law enabled\n"));
    EXPECT_THAT(dsp_info_str(), HasSubstr("\nSF tone detect disabled     \n"));

    EXPECT_THAT(entries(9, 20), ElementsAre(0x0900, 16, 0x5104, 12, 0x4412, 8, 0xE00D, 4));
    EXPECT_THAT(entries(0x51, 60), ElementsAre(0x5104, 24, 0x4412, 24, 0x0900, 16, 0xE00D, 4));
  });
}

// A record waits for the DSP to take the last one: up to 102 tries in all, each after a busy wait
// of 1000 counts; a FIFO that is still occupied at the last try means that the DSP is broken.
TEST(DspWrites, TryUpTo102TimesEachAfterABusyWaitOf1000Counts) {
  static std::vector<host::Time> tries;
  static std::size_t taken_at = 0;
  tests::in_task([] {
    const host::Time before = host::now();
    port::spin(1000);
    const host::Time wait = host::now() - before;
    const auto attempt = [](base::Bytes /*record*/) {
      tries.push_back(host::now());
      return tries.size() == taken_at ? 1 : 0;
    };
    for (const std::size_t taken : {1U, 2U, 102U, 103U}) {
      tries.clear();
      taken_at = taken;
      const host::Time start = host::now();
      EXPECT_EQ(dsp_write_with_retries(attempt, std::array<std::uint8_t, 4>{}), taken <= 102)
          << taken;
      ASSERT_EQ(tries.size(), std::min<std::size_t>(taken, 102)) << taken;
      EXPECT_EQ(tries[0] - start, wait) << taken;
      for (std::size_t next = 1; next < tries.size(); ++next) {
        ASSERT_EQ(tries[next] - tries[next - 1], wait) << taken << " " << next;
      }
    }
  });
}

TEST_F(DspMessages, WorksOutTheSenderReport) {
  tests::in_task([] {
    port::tickSet(50'000 + 1250);
    set_last_recv_sr_ticks(1250);
    set_last_recv_sr_ntp_sec(0x11112222);
    set_last_recv_sr_ntp_frac(0x33334444);
    rtcp_fill_sender_report({.rx_packets = 300, .rx_lost = 100});
    EXPECT_EQ(orv_rtcp.ntp_seconds, 102);
    EXPECT_EQ(orv_rtcp.ntp_fraction, 500U * 4294967);
    EXPECT_EQ(orv_rtcp.lsr, 0x22223333);
    EXPECT_EQ(orv_rtcp.dlsr, 6553600);
    EXPECT_EQ(orv_rtcp.fraction_lost, 64);

    rtcp_fill_sender_report({.rx_packets = 400, .rx_lost = 90});
    EXPECT_EQ(orv_rtcp.fraction_lost, 0);
    rtcp_fill_sender_report({.rx_packets = 10, .rx_lost = 100});
    EXPECT_EQ(orv_rtcp.fraction_lost, 128) << "the DSP's counts have started again";
  });
}

// The peer's last report is the middle of its NTP time, and the delay since it came in 65536ths of
// a second; both are 0 while no report has come, whatever the clock says.
TEST_F(DspMessages, GivesTheTimeOfThePeersLastReportAndTheDelaySinceOnlyOnceOneHasCome) {
  tests::in_task([] {
    const struct {
      std::uint32_t now;
      std::uint32_t came_at;
      std::uint32_t seconds;
      std::uint32_t fraction;
      std::uint32_t lsr;
      std::uint32_t dlsr;
    } cases[] = {
        {50'000, 0, 0, 0, 0, 0},
        {50'000, 0, 0, 0x33334444, 0, 0},
        {1001, 1, 1, 0x00020000, 0x00010002, 131072},
        {7, 6, 0x0001FFFF, 0xFFFF0000, 0xFFFFFFFF, 131},
    };
    for (const auto& [now, came_at, seconds, fraction, lsr, dlsr] : cases) {
      port::tickSet(now);
      set_last_recv_sr_ticks(came_at);
      set_last_recv_sr_ntp_sec(seconds);
      set_last_recv_sr_ntp_frac(fraction);
      rtcp_fill_sender_report({});
      EXPECT_EQ(orv_rtcp.lsr, lsr) << now << " " << came_at;
      EXPECT_EQ(orv_rtcp.dlsr, dlsr) << now << " " << came_at;
    }
    init_variables_for_qos_monitor();
  });
}

}  // namespace
}  // namespace orv
