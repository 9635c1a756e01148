// The section map and the NOR driver, against the chip's model.
#include "pform/bsp/flash/nor_driver.h"

#include "pform/bsp/flash/section_map.h"
#include "tests/pform/stores/flash_bench.h"

namespace tests {
namespace {

using namespace orv;
using testing::HasSubstr;
using Flash = FlashBench;

TEST_F(Flash, IsLaidOutAsTheBootLoaderHasIt) {
  EXPECT_FALSE(FMMGetSectionInfo("FFS"));
  on_the_board([&] {
    EXPECT_EQ(shell("FMMDumpAllSections"),
              "Current Flash Allocation:\n\n"
              "section :   PSBL, base : 0xb0000000, size :     126976 bytes\n"
              "section :   IMG1, base : 0xb0020000, size :    1769472 bytes\n"
              "section :   IMG2, base : 0xb01d0000, size :    1769472 bytes\n"
              "section :    DSP, base : 0xb0380000, size :     327680 bytes\n"
              "section :    ENV, base : 0xb03d0000, size :      65536 bytes\n"
              "section :    FFS, base : 0xb03e0000, size :     131072 bytes\n"
              "\nno unallocated space left on flash\n");
    EXPECT_EQ(FMMAllocateSection("MORE", 1), -2);
  });
}

TEST_F(Flash, LeavesABlockFreeBehindALoaderThatFillsItsLast) {
  set_loader_size(128 * 1024);
  on_the_board([] { EXPECT_EQ(FMMGetSectionInfo("IMG1")->base, 0xB003'0000); });
}

TEST_F(Flash, ErasesTheBlocksThatARangeTouchesAndNoOthers) {
  struct Case {
    port::Address address;
    std::uint32_t length;
    std::size_t first;
    std::size_t end;
  };
  on_the_board([&] {
    for (const Case& erase :
         {Case{0xB002'0000, 1, 0x2'0000, 0x3'0000}, Case{0xB000'FFFF, 2, 0xE000, 0x2'0000},
          Case{0x9000'2001, 0x1FFF, 0x2000, 0x4000}, Case{0xB03F'FFFF, 1, 0x3F'0000, kEnd}}) {
      std::ranges::fill(content, 0);
      EXPECT_EQ(FWBErase(erase.address, erase.length, false), 1);
      EXPECT_EQ(base::as_text(content).find('\xFF'), erase.first);
      EXPECT_EQ(base::as_text(content).rfind('\xFF') + 1, erase.end);
    }
    const std::uint64_t erased_blocks = chip.operations();
    EXPECT_EQ(FWBErase(0xB000'0000, 0, false), 0);
    EXPECT_EQ(FWBErase(0xB040'0000, 1, false), 0);
    EXPECT_EQ(FWBErase(0xB03F'0000, 0x1'0001, false), 0);
    EXPECT_EQ(FWBErase(0xB001'0000, 0xFFFF'FFFF, false), 0);
    EXPECT_EQ(chip.operations(), erased_blocks);
  });
}

TEST_F(Flash, ProgramsOneByteOfAWordAndOnlyClearsBits) {
  on_the_board([&] {
    EXPECT_EQ(FWBWriteByte(0xB002'0000, 0), 0) << "no sequence is open";
    FWBOpen(0xB002'0000);
    EXPECT_EQ(FWBWriteByte(0xB002'0001, 0x34), 1);
    EXPECT_EQ(peek(0x2'0000, 2), "\xFF\x34");
    EXPECT_EQ(FWBWriteByte(0xB002'0000, 0x12), 1);

    EXPECT_EQ(FWBWriteByte(0xB002'0000, 0x13), 0);
    EXPECT_EQ(printed, "Flash 'Write Byte' operation Failed: sts=00000020\n");
    EXPECT_EQ(port::read16(0xB002'0000), 0x1234) << "the chip is back to reading";
  });
}

TEST_F(Flash, ShowsStatusWhileItErasesAndKeepsReadersOut) {
  on_the_board([&] {
    sys_setenv("KEPT", "yes");
    const host::Time began = host::now();
    port::taskSpawn("eraser", 200, 8000, [] { FWBErase(0xB002'0000, 1, false); });
    port::taskDelay(5);
    EXPECT_NE(port::read16(0xB03D'0000), 'T' << 8 | 'I');
    EXPECT_EQ(env_text("KEPT"), "yes");
    EXPECT_GE(host::now() - began, host::NorFlash::kEraseTime);
  });
}

TEST_F(Flash, StopsAnEraseAtTheFirstBlockThatFails) {
  on_the_board([&] {
    chip.stick();
    EXPECT_EQ(FWBErase(0xB002'0000, 0x2'0000, false), 0);
    EXPECT_THAT(printed, HasSubstr("Flash 'Erase Block' operation Failed: sts=00000020\n"));
    EXPECT_EQ(chip.operations(), 1);
  });
}

}  // namespace
}  // namespace tests
