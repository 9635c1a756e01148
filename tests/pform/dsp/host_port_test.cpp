// The host's windows onto the DSP's memory, its control register and the voice codec's
// registers: which host word each access reaches, and what the copies refuse.
#include "pform/application/dsp/loader/host_port.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/board/bus.h"
#include "host/program/events.h"
#include "pform/application/dsp/loader/fifos.h"
#include "port/bus.h"
#include "port/shell.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

using testing::ElementsAre;

/// The chip's registers, noting when each access to the DSP's control register reaches it.
class Registers : public host::Memory {
 public:
  Registers() : host::Memory(0xA5080000, 0x1000, std::chrono::nanoseconds(100)) {}

  std::optional<std::uint32_t> read(std::uint32_t offset, host::Width width) override {
    if (offset == 0) control_accesses.push_back(host::now());
    return host::Memory::read(offset, width);
  }
  bool write(std::uint32_t offset, host::Width width, std::uint32_t value) override {
    if (offset == 0) control_accesses.push_back(host::now());
    return host::Memory::write(offset, width, value);
  }

  std::vector<host::Time> control_accesses;
};

class HostPort : public testing::Test, host::Events {
 protected:
  HostPort() { host::report_events_to(this); }
  ~HostPort() override { host::report_events_to(nullptr); }

  /// The 32-bit host word at `address` of the low window, as the bus holds it.
  std::uint32_t low(std::uint32_t offset) {
    return base::ByteReader(low_.bytes()).seek(offset).be32();
  }
  std::uint32_t reg(std::uint32_t offset) {
    return base::ByteReader(registers_.bytes()).seek(offset).be32();
  }
  void set_reg(std::uint32_t offset, std::uint32_t value) {
    base::ByteWriter(registers_.bytes().subspan(offset)).be32(value);
  }

  std::string printed() { return std::exchange(printed_, {}); }

  host::Memory low_{0xA4000000, 0x20000, std::chrono::nanoseconds(100)};
  host::Memory high_writes_{0xB3C20000, 0x100, std::chrono::nanoseconds(100)};
  host::Memory high_reads_{0xB3E20000, 0x100, std::chrono::nanoseconds(100)};
  Registers registers_;

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
};

// The DSP starts at byte 0x100: it spins there in the park loop while the host loads it, and the
// boot puts the branch into the loaded program in place of the loop's first word alone.
TEST_F(HostPort, TheParkLoopSpinsAtTheStartAndTheBootBranchReplacesItsFirstWord) {
  tests::in_task([&] {
    base::ByteWriter(low_.bytes().subspan(0xFC)).be32(0x11111111);
    base::ByteWriter(low_.bytes().subspan(0x10C)).be32(0x22222222);
    set_reg(0, 0x80);
    dimhw_init_dsp();
    EXPECT_THAT((std::array{low(0xFC), low(0x100), low(0x104), low(0x108), low(0x10C)}),
                ElementsAre(0x11111111, 0x20202020, 0x6A000100, 0x20202020, 0x22222222));
    EXPECT_EQ(reg(0x14), 0x50U) << "the port's mode";
    EXPECT_EQ(reg(0), 0x367U) << "set up and halted";

    hwu_dsp_loop(0);
    EXPECT_THAT((std::array{low(0xFC), low(0x100), low(0x104), low(0x108), low(0x10C)}),
                ElementsAre(0x11111111, 0x6A001400, 0x6A000100, 0x20202020, 0x22222222));
    dimhw_RUN_DSP();
    EXPECT_EQ(reg(0), 0x3E7U);
    dimhw_HALT_DSP();
    EXPECT_EQ(reg(0), 0x367U);
    hwu_dsp_loop(1);
    EXPECT_EQ(low(0x100), 0x20202020U);
  });
}

// The set-up lets the DSP's port settle for 200 no-operations before it halts the DSP.
TEST_F(HostPort, TheSetUpWaits200NoOperationsBeforeItHaltsTheDsp) {
  tests::in_task([&] {
    host::Time before = host::now();
    port::spin(200);
    const host::Time nops = host::now() - before;
    before = host::now();
    port::read32(0xA5080000);
    const host::Time access = host::now() - before;

    registers_.control_accesses.clear();
    dimhw_init_dsp();
    EXPECT_EQ(reg(0), 0x367U);
    const std::vector<host::Time>& at = registers_.control_accesses;
    ASSERT_EQ(at.size(), 3U) << "the set-up, then the halt's reading and writing";
    EXPECT_EQ(at[1] - at[0], nops + access);
  });
}

// A word at an address of the form 4n + 2 is the lower half of its host word; a byte is written
// by reading and writing the whole host word. From 0x20000 on, writes and reads have windows of
// their own.
TEST_F(HostPort, EachAccessReachesItsHostWord) {
  tests::in_task([&] {
    base::ByteWriter(low_.bytes().subspan(0x200)).be32(0xAABBCCDD).be32(0xEEFF0011);
    dsp_write_word(0x202, 0x1234);
    EXPECT_EQ(low(0x200), 0xAABB1234U);
    EXPECT_EQ(dsp_read_word(0x200), 0xAABB);
    EXPECT_EQ(dsp_read_word(0x202), 0x1234);

    const std::array<std::uint8_t, 3> bytes{0x01, 0x02, 0x03};
    dimhw_copy_mic2dsp(0x203, bytes, BYTE_MODE);
    EXPECT_EQ(low(0x200), 0xAABB1201U);
    EXPECT_EQ(low(0x204), 0x02030011U);
    std::array<std::uint8_t, 5> read{};
    dimhw_copy_dsp2mic(read, 0x201, BYTE_MODE);
    EXPECT_THAT(read, ElementsAre(0xBB, 0x12, 0x01, 0x02, 0x03));
    EXPECT_EQ(read_dsp_mem(0xA4000203), 0x0102) << "across two host words";
    EXPECT_EQ(read_dsp_mem(0xA4000200), 0xAABB);

    dsp_write_word(0x20000, 0xBEEF);
    EXPECT_EQ(base::ByteReader(high_writes_.bytes()).be16(), 0xBEEF);
    EXPECT_EQ(low(0x1FFFC), 0U);
    base::ByteWriter(high_reads_.bytes().subspan(0x20)).be32(0xCAFEF00D);
    EXPECT_EQ(dsp_read_word(0x20022), 0xF00D);
    base::ByteWriter(high_reads_.bytes()).be32(0x5EED0000);
    EXPECT_EQ(dsp_read_word(0x20000), 0x5EED);
    EXPECT_EQ(dsp_read_word(0x1FFFE), 0) << "the last word of the low window";
  });
}

TEST_F(HostPort, AWordCopyRefusesOddAddressesAndLengthsAndEveryOtherModeIsRefused) {
  tests::in_task([&] {
    alignas(4) std::array<std::uint8_t, 6> bytes{1, 2, 3, 4, 5, 6};
    const struct {
      dsp_address address;
      base::Bytes host;
      int mode;
      const char* reason;
    } cases[] = {
        {0x301, std::span(bytes).first(4), WORD_MODE, "Misalignment in WORD_MODE!"},
        {0x300, std::span(bytes).first(3), WORD_MODE, "Misalignment in WORD_MODE!"},
        {0x300, std::span(bytes).subspan(1, 4), WORD_MODE, "Misalignment in WORD_MODE!"},
        {0x300, std::span(bytes).first(4), 2, "Invalid mode!"},
        {0x300, std::span(bytes).first(4), -1, "Invalid mode!"},
    };
    for (const auto& [address, host, mode, reason] : cases) {
      dimhw_copy_mic2dsp(address, host, static_cast<dimhw_copy_mode>(mode));
      EXPECT_EQ(printed(), std::string("DIMHW: copy M2D, ERROR: ") + reason + "\n") << reason;
      EXPECT_EQ(low(0x300), 0U) << reason;
      std::array<std::uint8_t, 6> into{};
      const base::MutableBytes to =
          std::span(into).subspan(host.data() - bytes.data(), host.size());
      base::ByteWriter(low_.bytes().subspan(0x300)).be32(0x99999999);
      dimhw_copy_dsp2mic(to, address, static_cast<dimhw_copy_mode>(mode));
      base::ByteWriter(low_.bytes().subspan(0x300)).be32(0);
      EXPECT_EQ(printed(), std::string("DIMHW: copy D2M, ERROR: ") + reason + "\n") << reason;
      EXPECT_THAT(into, ElementsAre(0, 0, 0, 0, 0, 0)) << reason;
    }
    dimhw_copy_mic2dsp(0x300, std::span(bytes).first(4), WORD_MODE);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(low(0x300), 0x01020304U);
    dimhw_copy_mic2dsp(0x300, std::span(bytes).first(0), WORD_MODE);
    EXPECT_EQ(low(0x300), 0x01020304U);
  });
}

// The codec's registers each exist twice; a value out of range writes neither copy.
TEST_F(HostPort, TheCodecRegistersTakeTheirValuesInBothCopies) {
  tests::in_task([&] {
    for (int gain = 0; gain <= 3; ++gain) {
      speaker_gain_ctrl(gain);
      EXPECT_EQ(reg(0x354), 0xC0U + 16 * gain);
      EXPECT_EQ(reg(0x3D4), 0xC0U + 16 * gain);
    }
    for (const int gain : {-1, 4}) {
      speaker_gain_ctrl(gain);
      EXPECT_EQ(reg(0x354), 0xF0U) << gain;
      EXPECT_EQ(reg(0x3D4), 0xF0U) << gain;
    }
    const struct {
      int analog;
      int digital;
      std::uint32_t value;
    } sidetones[] = {{0, 0, 0xBF}, {7, 7, 0x80}, {4, 0, 0x9F},  {1, 6, 0xB1},
                     {8, 0, 0xB1}, {0, 8, 0xB1}, {-1, 0, 0xB1}, {0, -1, 0xB1}};
    for (const auto& [analog, digital, value] : sidetones) {
      sidetone_enable(analog, digital);
      EXPECT_EQ(reg(0x344), value) << analog << " " << digital;
      EXPECT_EQ(reg(0x3C4), value) << analog << " " << digital;
    }
    set_reg(0x304, 0x71);
    set_reg(0x384, 0x80);
    mic_bias_ctrl(1);
    EXPECT_EQ(reg(0x304), 0x79U);
    EXPECT_EQ(reg(0x384), 0x88U);
    mic_bias_ctrl(0);
    EXPECT_EQ(reg(0x304), 0x71U);
    EXPECT_EQ(reg(0x384), 0x80U);
  });
}

TEST_F(HostPort, ReadmemPrintsEightWordsALineForSixteenLines) {
  for (std::uint32_t at = 0; at < 0x100; at += 2) {
    base::ByteWriter(low_.bytes().subspan(0x400 + at)).be16(0x1000 + at);
  }
  std::string expected;
  for (std::uint32_t line = 0; line < 16; ++line) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%x = ", 0xA4000400 + 16 * line);
    expected += text.data();
    for (std::uint32_t word = 0; word < 8; ++word) {
      std::snprintf(text.data(), text.size(), "0x%04x ", 0x1000 + 16 * line + 2 * word);
      expected += text.data();
    }
    expected += "\n";
  }
  tests::in_task([&] {
    const port::ShellSymbol* symbol = port::ShellSymbol::first;
    while (symbol != nullptr && std::string_view(symbol->name) != "readmem") symbol = symbol->next;
    ASSERT_NE(symbol, nullptr);
    const port::ShellValue address{.number = 0xA4000400};
    symbol->invoke(std::span(&address, 1));
  });
  EXPECT_EQ(printed(), expected);
}

// Before the first boot there is no FIFO, so every FIFO routine finds nothing to read and no room
// to write. The routines keep what the last boot found, so this runs in a program of its own.
TEST(DspFifos, AreNoneBeforeTheFirstBoot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tests::in_task([] {
          std::array<std::uint8_t, 16> buffer{};
          EXPECT_EQ(dsp_read_sig_from_fifo(buffer), 0U);
          EXPECT_EQ(dsp_read_rtp_from_fifo(buffer), 0U);
          EXPECT_EQ(dsp_write_sig_to_fifo(buffer), 0);
          EXPECT_EQ(dsp_write_rtp_to_fifo(buffer), 0);
        });
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orv
