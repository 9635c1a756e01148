// The firmware's boot handshake, against the DSP as strict as the chip.
#include "pform/application/dsp/loader/boot.h"

#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "host/board/chip.h"
#include "host/dsp/dsp.h"
#include "host/dsp/program_code.h"
#include "pform/application/dsp/loader/fifos.h"
#include "port/bus.h"
#include "port/chip.h"
#include "port/task.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

class DspBoot : public testing::Test {
 protected:
  /// Resets the DSP and puts its program in its memory, as the download of an image would.
  static void reset_with_program() {
    port::tnetv1050_reset_ctrl(port::RESET_DSP, port::IN_RESET);
    port::tnetv1050_reset_ctrl(port::RESET_DSP, port::OUT_OF_RESET);
    for (const auto& [address, bytes] : host::dsp::program_code()) {
      for (std::size_t i = 0; i < bytes.size(); i += 2)
        poke(address + i, bytes[i] << 8U | bytes[i + 1]);
    }
  }

  /// A 16-bit word, as the host writes one: the whole 32-bit word around it.
  static void poke(std::uint32_t address, std::uint32_t value) {
    const port::Address aligned = (address < 0x20000 ? 0xA4000000 : 0xB3C00000) + (address & ~3U);
    const port::Address reading = (address < 0x20000 ? 0xA4000000 : 0xB3E00000) + (address & ~3U);
    const std::uint32_t word = port::read32(reading);
    port::write32(aligned, address % 4 == 0 ? (value << 16U) | (word & 0xFFFFU)
                                            : (word & 0xFFFF0000U) | value);
  }

  host::dsp::Sound room_;
  host::dsp::Dsp dsp_{room_};
};

TEST_F(DspBoot, TakesEveryStepAndRefusesADspOfAnotherVersionAtOnce) {
  tests::in_task([&] {
    reset_with_program();
    ASSERT_EQ(dsp_download(0, 0), 1);
    EXPECT_THAT(dsp_.faults(), testing::IsEmpty());
    port::taskDelay(2);
    std::array<std::uint8_t, 1024> indications{};
    ASSERT_GE(dsp_read_sig_from_fifo(indications), 8) << "the restart indication";
    EXPECT_EQ(base::ByteReader(indications).skip(4).be16(), 100);

    const struct {
      std::uint16_t options;
      std::uint16_t version;
    } wrong[] = {{0, 0x0101}, {1, 0x0100}, {0, 0}};
    for (const auto& [options, version] : wrong) {
      dsp_.announce_as(options, version);
      reset_with_program();
      const host::Time began = host::now();
      EXPECT_EQ(dsp_download(0, 0), 0) << options << " " << version;
      EXPECT_LT(host::now() - began, 5ms) << "a second attempt";
    }
    EXPECT_THAT(dsp_.faults(), testing::IsEmpty());
  });
}

// A DSP that never says it has taken its configuration is tried a hundred times, each time
// loaded again and asked ten thousand times, before the boot gives up.
TEST_F(DspBoot, ADspThatNeverAnswersIsTriedAHundredTimes) {
  tests::in_task([&] {
    reset_with_program();
    host::Time began = host::now();
    ASSERT_EQ(dsp_download(0, 0), 1);
    const host::Time one_attempt = host::now() - began;

    began = host::now();
    for (int read = 0; read < 10000; ++read) dsp_read_word(0x10FFE);
    const host::Time asked = host::now() - began;

    dsp_.die();
    reset_with_program();
    began = host::now();
    EXPECT_EQ(dsp_download(0, 0), 0);
    const host::Time given_up = host::now() - began;
    EXPECT_GE(given_up, 100 * asked);
    EXPECT_LE(given_up, 100 * (asked + one_attempt));
  });
}

// The DSP, of type 15, has its core held in reset for 4000 no-operations, and as many more once
// it is released.
TEST(DspReset, HoldsTheCoreFor4000NoOperationsAndWaitsAsLongAfter) {
  tests::in_task([] {
    const auto took = [](const std::function<void()>& action) {
      const host::Time before = host::now();
      action();
      return host::now() - before;
    };
    const host::Time nops = took([] { port::spin(4000); });
    const host::Time release =
        took([] { port::tnetv1050_reset_ctrl(port::RESET_DSP, port::OUT_OF_RESET); });
    std::vector<std::pair<host::Time, bool>> changes;
    const int watcher = 0;
    host::chip().reset_lines.watch(
        port::RESET_DSP, [&](bool level) { changes.emplace_back(host::now(), level); }, &watcher);
    hwu_dsp_init();
    const host::Time end = host::now();
    host::chip().reset_lines.forget(&watcher);

    ASSERT_EQ(changes.size(), 2U);
    EXPECT_FALSE(changes[0].second) << "held";
    EXPECT_TRUE(changes[1].second) << "released";
    EXPECT_EQ(changes[1].first - changes[0].first, nops + release);
    EXPECT_EQ(end - changes[1].first, nops);
    EXPECT_EQ(hwu_query_dsp_type(), 15);
  });
}

}  // namespace
}  // namespace orv
