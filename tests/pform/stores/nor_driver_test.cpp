// The section map and the NOR driver, against the chip's model.
#include "pform/bsp/flash/nor_driver.h"

#include "pform/bsp/flash/section_map.h"
#include "pform/bsp/image_retrieval.h"
#include "port/clock.h"
#include "tests/pform/stores/flash_bench.h"

namespace tests {
namespace {

using namespace orv;
using testing::HasSubstr;
using Flash = FlashBench;
using FlashDeathTest = FlashBench;

/// Bytes in which no long run is alike, as in a program.
std::string random_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245U + 12345U;
    // The low bits of this generator have short periods (the lowest simply alternates), so the
    // byte is taken from bits 16 to 23.
    byte = static_cast<char>(state >> 16U);
  }
  return bytes;
}

// The loader's 126976 bytes are 0x1F000, and IMG1 begins at the next block, 0x20000. From there
// each section starts where the one before it ends, up to 0x3E0000 + 0x20000 = 0x400000, the end
// of the flash, so even one more byte is refused with -2.
TEST_F(Flash, IsLaidOutAsTheBootLoaderHasIt) {
  in_a_new_program([&] {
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
  });
}

// 128 KB is 0x20000, so the loader ends exactly where a block ends. IMG1 still goes one block
// further, to 0x30000, while a loader of 0x1F000 bytes has it at 0x20000.
TEST_F(Flash, LeavesABlockFreeBehindALoaderThatFillsItsLast) {
  set_loader_size(128 * 1024);
  in_a_new_program(
      [] { on_the_board([] { EXPECT_EQ(FMMGetSectionInfo("IMG1")->base, 0xB003'0000); }); });
}

TEST_F(Flash, ErasesTheBlocksThatARangeTouchesAndNoOthers) {
  struct Case {
    port::Address address;
    std::uint32_t length;
    std::size_t first;
    std::size_t end;
  };
  on_the_board([&] {
    // The second range crosses from the last 8 KB block (0xE000) into the first 64 KB block
    // (0x10000), so both go. The third ends at 0x2001 + 0x1FFF = 0x4000, exclusive, and stays
    // within one small block; its address at 0x9000'0000 reaches the same flash as 0xB000'0000.
    for (const Case& erase :
         {Case{0xB002'0000, 1, 0x2'0000, 0x3'0000}, Case{0xB000'FFFF, 2, 0xE000, 0x2'0000},
          Case{0x9000'2001, 0x1FFF, 0x2000, 0x4000}, Case{0xB03F'FFFF, 1, 0x3F'0000, kEnd}}) {
      // With every byte zero beforehand, the first and the last 0xFF bound what was erased.
      std::ranges::fill(content, 0);
      EXPECT_EQ(FWBErase(erase.address, erase.length, false), 1);
      EXPECT_EQ(base::as_text(content).find('\xFF'), erase.first);
      EXPECT_EQ(base::as_text(content).rfind('\xFF') + 1, erase.end);
    }
    // Refused are an empty range, a start just past the end, an end one byte past it (0x3F0000 +
    // 0x10001 = 0x400001), and a length whose 32-bit sum wraps to 0xB000'FFFF, below the start.
    // The unchanged count shows that no block was erased first.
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
    // The other half of the 16-bit word must stay erased, so that it can still be programmed next.
    EXPECT_EQ(FWBWriteByte(0xB002'0001, 0x34), 1);
    EXPECT_EQ(peek(0x2'0000, 2), "\xFF\x34");
    EXPECT_EQ(FWBWriteByte(0xB002'0000, 0x12), 1);

    // 0x13 needs bit 0 of the stored 0x12 to go from 0 back to 1, which only an erase can do.
    EXPECT_EQ(FWBWriteByte(0xB002'0000, 0x13), 0);
    EXPECT_EQ(printed, "Flash 'Write Byte' operation Failed: sts=00000020\n");
    EXPECT_EQ(port::read16(0xB002'0000), 0x1234) << "the chip is back to reading";
    FWBClose();
  });
}

TEST_F(Flash, ShowsStatusWhileItErasesAndKeepsReadersOut) {
  on_the_board([&] {
    sys_setenv("KEPT", "yes");
    const host::Time began = host::now();
    port::taskSpawn("eraser", 200, 8000, [] { FWBErase(0xB002'0000, 1, false); });
    port::taskDelay(5);
    // This raw read does not wait for the eraser, so it misses the stored text, although ENV is
    // not the block being erased.
    EXPECT_NE(port::read16(0xB03D'0000), 'T' << 8 | 'I');
    EXPECT_EQ(env_text("KEPT"), "yes");
    // The read through env_text came back only after a whole erase had passed.
    EXPECT_GE(host::now() - began, host::NorFlash::kEraseTime);
  });
}

TEST_F(Flash, StopsAnEraseAtTheFirstBlockThatFails) {
  on_the_board([&] {
    chip.stick();
    EXPECT_EQ(FWBErase(0xB002'0000, 0x2'0000, false), 0);
    EXPECT_THAT(printed, HasSubstr("Flash 'Erase Block' operation Failed: sts=00000020\n"));
    // The range covers two blocks; a count of one shows that the second was not tried.
    EXPECT_EQ(chip.operations(), 1);
  });
}

TEST_F(Flash, KeepsAnEraseOutWhileItLoadsTheDspImage) {
  constexpr std::size_t kDsp = 0x38'0000;
  constexpr std::size_t kDspSize = 0x5'0000;
  const std::string program = random_bytes(kDspSize);
  poke(kDsp, program);
  on_the_board([&] {
    sys_setenv("DSP_SIZE", std::to_string(kDspSize));
    // Reading the whole section takes some milliseconds: the eraser wakes in the middle.
    port::taskDelay(1);
    port::taskSpawn("eraser", 50, 8000, [] {
      port::taskDelay(1);
      FWBErase(0xB038'0000, 1, false);
    });
    hwu_image_buf image;
    EXPECT_TRUE(hwu_retrieve_image(ImageSource::flash, image, "dsp"));
    EXPECT_TRUE(base::as_text(image.bytes) == program) << "the erase came into the reading";
    port::taskDelay(300);
    // The erase did take place, but after the load; without this check the comparison above could
    // pass with no eraser at work.
    EXPECT_EQ(peek(kDsp, 0x1'0000), erased(0x1'0000));
  });
}

// A watchdog's routine runs at interrupt level, where nothing may wait for a lock. EXPECT_DEATH
// runs the whole start in a child process, and the delay of two ticks leaves time for the one-tick
// watchdog.
TEST_F(FlashDeathTest, TakingTheLockAtInterruptLevelIsALoudFailure) {
  const auto take_in_an_interrupt = [] {
    on_the_board([] {
      port::wdStart(port::wdCreate(), 1, [](std::uintptr_t) { FWBLock(); });
      port::taskDelay(2);
    });
  };
  EXPECT_DEATH(take_in_an_interrupt(), "interrupt level.*FWBLock");
}

TEST_F(Flash, ASectionPlacedAtEitherEndOfTheFreeSpaceTakesWholeBlocksFromThere) {
  in_a_new_program([&] {
    in_task([&] {
      FMMInit();
      shell("tinyBlockPos");
      EXPECT_EQ(result.number, 0) << "the small blocks are at the bottom";
      // An address equal to the end of the free space places the section downwards: 0x400000 -
      // 0x18000 = 0x3E8000. The free end then drops to the start of that block, 0x3E0000, while
      // the row keeps the size asked for.
      EXPECT_EQ(FMMSetSectionInfo("TOP", 0xB040'0000, 0x1'8000), 0);
      EXPECT_EQ(FMMSetSectionInfo("MID", 0xB020'0000, 0x100), -9);
      // 0x2100 bytes need two 8 KB blocks, so the free space now starts at 0x4000.
      EXPECT_EQ(FMMSetSectionInfo("LOW", 0xB000'0000, 0x2100), 0);
      EXPECT_EQ(FMMSetSectionInfo("TOP2", 0xB040'0000, 0x100), -9) << "the end has moved down";
      EXPECT_EQ(shell("FMMDumpAllSections"),
                "Current Flash Allocation:\n\n"
                "section :    TOP, base : 0xb03e8000, size :      98304 bytes\n"
                "section :    LOW, base : 0xb0000000, size :       8448 bytes\n"
                "\nunallocated Space Start: 0xb0004000\n"
                "unallocated Space End  : 0xb03e0000\n");
      EXPECT_EQ(FMMSetSectionInfo("NEXT", 0xB03E'0000, 0x1'0000), 0);
      EXPECT_EQ(FMMGetSectionInfo("NEXT")->base, 0xB03D'0000U);
      // A request for more than is left is cut down, not refused: 0x3D0000 - 0x4000 = 0x3CC000.
      EXPECT_EQ(FMMSetSectionInfo("REST", 0xB03D'0000, 0x1000'0000), 0);
      EXPECT_EQ(FMMGetSectionInfo("REST")->base, 0xB000'4000U);
      EXPECT_EQ(FMMGetSectionInfo("REST")->size, 0x3C'C000U) << "all that was left";
      EXPECT_THAT(shell("FMMDumpAllSections"), HasSubstr("\nno unallocated space left on flash\n"));
      EXPECT_EQ(FMMSetSectionInfo("MORE", 0xB000'4000, 1), -2);

      // A new start of the map frees the whole flash again, and keeps the rows.
      EXPECT_EQ(FMMInit(), 0);
      EXPECT_EQ(FMMAllocateSection("AGAIN", 0x2000), 0);
      EXPECT_EQ(FMMGetSectionInfo("AGAIN")->base, 0xB000'0000U);
      EXPECT_EQ(FMMGetSectionInfo("AGAIN")->size, 0x4000U) << "up to the end of the next block";
      EXPECT_EQ(FMMGetSectionInfo("TOP")->base, 0xB03E'8000U);
    });
  });
}

TEST_F(Flash, AWriteSequenceIsOpenedOnlyOnFlashAndEndsWithAnErase) {
  on_the_board([&] {
    EXPECT_EQ(FWBClose(), 0) << "none is open";
    // A refused open leaves no sequence behind, so the next write fails although its address is
    // flash.
    EXPECT_EQ(FWBOpen(0x9400'0000), 0);
    EXPECT_EQ(FWBWriteByte(0xB002'0000, 0x12), 0);
    EXPECT_EQ(FWBOpen(0xB002'0000), 1);
    EXPECT_EQ(FWBWriteByte(0x9400'0000, 0x12), 0) << "not flash";
    EXPECT_EQ(FWBClose(), 1);
    EXPECT_EQ(FWBClose(), 0);
    EXPECT_EQ(FWBWriteByte(0xB002'0000, 0x12), 0);

    EXPECT_EQ(FWBOpen(0xB002'0000), 1);
    // Even an erase of a different block ends the sequence, so a caller must open again before
    // writing on.
    EXPECT_EQ(FWBErase(0xB003'0000, 1, false), 1);
    EXPECT_EQ(FWBWriteByte(0xB002'0000, 0x12), 0) << "the erase ended the sequence";
    EXPECT_EQ(FWBClose(), 0);
    EXPECT_EQ(peek(0x2'0000, 1), "\xFF");
  });
}

TEST_F(Flash, AnImageIsLoadedOnlyFromAKnownSourceAndWithTheSettingsThatItNeeds) {
  constexpr std::size_t kDsp = 0x38'0000;
  poke(kDsp, "program bytes");
  on_the_board([&] {
    hwu_image_buf image;
    EXPECT_FALSE(hwu_retrieve_image(ImageSource::flash, image, "dsp")) << "no DSP_SIZE";
    EXPECT_EQ(printed, "[BOOTMSG] Source: Fixed Flash Area, file: dsp\n");
    // DSP_SIZE, not the section's size, sets how many bytes are loaded.
    sys_setenv("DSP_SIZE", "7");
    EXPECT_TRUE(hwu_retrieve_image(ImageSource::flash, image, "dsp"));
    EXPECT_EQ(base::as_text(image.bytes), "program");
    sys_setenv("DSP_SIZE", "1");
    EXPECT_TRUE(hwu_retrieve_image(ImageSource::flash, image, "dsp"));
    EXPECT_EQ(base::as_text(image.bytes), "p");
    sys_setenv("DSP_SIZE", std::to_string(0x5'0000 + 1));
    EXPECT_FALSE(hwu_retrieve_image(ImageSource::flash, image, "dsp")) << "beyond the section";
    sys_setenv("DSP_SIZE", "0");
    EXPECT_FALSE(hwu_retrieve_image(ImageSource::flash, image, "dsp"));
    EXPECT_TRUE(image.bytes.empty()) << "the old image is dropped";

    printed.clear();
    EXPECT_FALSE(hwu_retrieve_image(static_cast<ImageSource>(3), image, "dsp"));
    EXPECT_EQ(printed, "");

    // Without a server, neither kind of transfer is tried.
    EXPECT_FALSE(hwu_retrieve_image(ImageSource::tftp, image, "/dsp.bin"));
    EXPECT_EQ(printed, "Source: TFTP server, file: /dsp.bin\n");
    // Both transfers return 0 without a server, but only the FTP routine prints why.
    EXPECT_EQ(shell("hwu_retrieve_tftp_image", {{.text = "/dsp.bin"}}), "");
    EXPECT_EQ(result.number, 0);
    EXPECT_EQ(shell("hwu_retrieve_ftp_image", {{.text = "/dsp.bin"}}),
              "error: no server IP address\n");
    EXPECT_EQ(result.number, 0);
  });
}

}  // namespace
}  // namespace tests
