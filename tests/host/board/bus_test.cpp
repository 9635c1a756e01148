// The bus: its aliases, its byte order, and what it does where nothing answers.
#include "port/bus.h"

#include <gmock/gmock.h>

#include <array>

#include "port/chip.h"
#include "tests/support/in_task.h"

namespace {

// Checks through three RAM aliases and an unmapped one that the bus stores high bytes first, and
// that a bad access yields ones and still costs time.
TEST(Bus, RamIsBigEndianAndTheSameThroughEveryAlias) {
  tests::in_task([] {
    // The bytes become 11 22 33 55 after the next write, so the halfword at offset 2 reads 0x3355.
    port::write32(0x9400'1000, 0x1122'3344);
    port::write8(0xB400'1003, 0x55);
    EXPECT_EQ(port::read16(0x1400'1002), 0x3355);
    EXPECT_EQ(port::read8(0xB400'1000), 0x11);
    EXPECT_EQ(port::read32(0xD400'1000), 0xFFFF'FFFF);
  });
}

TEST(Bus, AnAccessThatIsNotAlignedOrRunsOffADeviceGivesOnesAndStillTakesTime) {
  tests::in_task([] {
    const host::Time before = host::now();
    EXPECT_EQ(port::read32(0), 0xFFFF'FFFF);
    EXPECT_GT(host::now(), before);

    const port::Address last_word = port::kRamBase + port::kRamSize - 4;
    port::write32(last_word, 0x0102'0304);
    // A misaligned write is dropped, which the 3 and 4 read back below prove.
    port::write32(last_word + 2, 0);
    EXPECT_EQ(port::read16(last_word + 1), 0xFFFF);
    std::array<std::uint8_t, 4> bytes{};
    port::read_block(last_word + 2, bytes);
    EXPECT_THAT(bytes, testing::ElementsAre(3, 4, 0xFF, 0xFF));
  });
}

}  // namespace
