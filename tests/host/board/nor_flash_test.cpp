// The NOR flash chip: what a power cut inside a program or an erase, or a worn word, leaves in its
// cells.
#include "host/board/nor_flash.h"

#include <gmock/gmock.h>

#include <set>
#include <vector>

#include "tests/support/in_task.h"

namespace {

using host::NorFlash;

// Drives the flash chip over the bus while a plain vector holds its cells, so a test can look at
// the cells directly, even after the power is gone. unlock, program and erase speak the chip's
// commands, and CutChip ends the power inside a chosen operation, where each program and each
// erase counts as one. Tests repeat a cut under many seeds, because the seed decides which bits a
// torn operation has changed. The bus calls need a running task, hence in_task around each body.
constexpr std::uint32_t kBlock = 0x2'0000;
constexpr std::uint32_t kBlockSize = 0x1'0000;
constexpr std::uint64_t kSeeds = 60;

// Both writes must come directly before a command, at these offsets and in this order.
void unlock() {
  port::write16(NorFlash::kBase + 0xAAA, 0xAA);
  port::write16(NorFlash::kBase + 0x554, 0x55);
}

/// The chip's own command sequences, given time to end.
void program(std::uint32_t offset, std::uint16_t word) {
  unlock();
  port::write16(NorFlash::kBase + 0xAAA, 0xA0);
  port::write16(NorFlash::kBase + offset, word);
  port::taskDelay(1);
}

// An erase takes the unlock twice, before and after 0x80. The offset may lie anywhere in the
// block: kBlock + 0x100 erases the block from kBlock on.
void erase(std::uint32_t offset) {
  unlock();
  port::write16(NorFlash::kBase + 0xAAA, 0x80);
  unlock();
  port::write16(NorFlash::kBase + offset, 0x30);
  port::taskDelay(250);
}

// The high byte lies at the lower offset, as on the bus. The offset must leave room for two bytes.
std::uint16_t word_at(const std::vector<std::uint8_t>& content, std::uint32_t offset) {
  return static_cast<std::uint16_t>(content[offset] << 8U | content[offset + 1]);
}

/// A chip on `content` that loses its power inside operation `cut`, counted from 1.
struct CutChip {
  // The vector is used in place and must outlive the chip. The callback holds this, so the object
  // must stay where it was built.
  CutChip(std::vector<std::uint8_t>& content, std::uint64_t seed, std::uint64_t cut)
      : chip(content, seed) {
    chip.cut_power_after(cut, [this] { ++cuts; });
  }
  NorFlash chip;
  // Stays 0 until the chosen operation begins to fail, and 1 afterwards shows that the power went
  // just once.
  int cuts = 0;
};

TEST(NorFlash, APowerCutInAProgramLeavesOnlySomeOfTheBitsItClears) {
  static constexpr std::uint16_t kOld = 0xF0F0;
  static constexpr std::uint16_t kWord = 0x0FF0;
  // 0xF0F0 & 0x0FF0 is 0x00F0: the program has four bits to clear, so a torn word has 16 possible
  // values, 14 of them neither old nor finished.
  static constexpr std::uint16_t kProgrammed = kOld & kWord;
  tests::in_task([] {
    std::set<std::uint16_t> left;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
      std::vector<std::uint8_t> content(NorFlash::kSize, 0xFF);
      content[kBlock + 4] = kOld >> 8U;
      content[kBlock + 5] = kOld & 0xFFU;
      // Operations 1 and 2 finish, 3 is torn and 4 comes too late.
      const CutChip cut(content, seed, 3);
      program(kBlock, 0x1234);
      program(kBlock + 6, 0x00FF);
      EXPECT_EQ(cut.cuts, 0) << "the power goes inside the third";
      program(kBlock + 4, kWord);
      program(kBlock + 8, 0x0000);
      EXPECT_EQ(cut.cuts, 1);

      EXPECT_EQ(word_at(content, kBlock), 0x1234);
      EXPECT_EQ(word_at(content, kBlock + 6), 0x00FF) << "the one before the cut is whole";
      EXPECT_EQ(word_at(content, kBlock + 8), 0xFFFF) << "none takes effect after the cut";
      const std::uint16_t torn = word_at(content, kBlock + 4);
      EXPECT_EQ(torn & ~kOld, 0) << "a bit was set";
      EXPECT_EQ(torn & kProgrammed, kProgrammed) << "a bit the program keeps was cleared";
      left.insert(torn);
    }
    // The set keeps distinct values, so more than three different partial words must appear over
    // the seeds.
    EXPECT_GT(std::ranges::count_if(
                  left, [](std::uint16_t word) { return word != kOld && word != kProgrammed; }),
              3)
        << "the cut never fell in the middle of the program";
  });
}

TEST(NorFlash, AWornWordHoldsItsProgramsOnlyUntilTheChipNextWorksElsewhere) {
  tests::in_task([] {
    std::vector<std::uint8_t> content(NorFlash::kSize, 0xFF);
    NorFlash chip(content);
    // The odd offset names a byte, but the whole word at kBlock + 4 is worn.
    chip.wear(kBlock + 5);
    program(kBlock + 4, 0xF0FF);
    // Programming only clears bits, and 0xF00F lies within 0xF0FF, so no erase is needed between
    // the two.
    program(kBlock + 4, 0xF00F);
    EXPECT_EQ(port::read16(NorFlash::kBase + kBlock + 4), 0xF00F) << "both programs read back";
    program(kBlock + 8, 0x1234);
    EXPECT_EQ(word_at(content, kBlock + 4), 0xFFFF) << "lost at the next program of another word";
    EXPECT_EQ(word_at(content, kBlock + 8), 0x1234);

    program(kBlock + 4, 0x00FF);
    // This erases the next block, so the loss below comes from the chip working elsewhere and not
    // from the word's own block being erased.
    erase(kBlock + kBlockSize);
    EXPECT_EQ(word_at(content, kBlock + 4), 0xFFFF) << "lost at an erase";
    chip.reset();
    program(kBlock + 4, 0x00FF);
    program(kBlock + 8, 0x0000);
    EXPECT_EQ(word_at(content, kBlock + 4), 0x00FF) << "a reset ends the wear";
  });
}

TEST(NorFlash, APowerCutInAnEraseSetsOnlySomeOfTheBitsOfItsBlock) {
  tests::in_task([] {
    int half_erased = 0;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
      std::vector<std::uint8_t> content(NorFlash::kSize, 0xFF);
      // The zeros and 0x5A bytes leave the erase bits to set throughout the block, and give the
      // neighbouring blocks content whose change would show.
      for (std::size_t at = 0; at < content.size(); ++at) content[at] = at % 3 == 0 ? 0 : 0x5A;
      const std::vector<std::uint8_t> old = content;
      CutChip cut(content, seed, 1);
      erase(kBlock + 0x100);
      // Comes after the cut, so it must leave the next block as it was; the comparison of the
      // cells behind the block would catch it.
      program(kBlock + kBlockSize, 0);
      EXPECT_EQ(cut.cuts, 1);

      const auto block = std::span(content).subspan(kBlock, kBlockSize);
      const auto was = std::span(old).subspan(kBlock, kBlockSize);
      bool only_set = true;
      for (std::size_t at = 0; at < block.size(); ++at)
        only_set &= (block[at] & was[at]) == was[at];
      EXPECT_TRUE(only_set) << "an erase cleared a bit";
      EXPECT_TRUE(
          std::ranges::equal(std::span(content).first(kBlock), std::span(old).first(kBlock)));
      EXPECT_TRUE(std::ranges::equal(std::span(content).subspan(kBlock + kBlockSize),
                                     std::span(old).subspan(kBlock + kBlockSize)))
          << "only the block being erased changes";
      const bool erased =
          std::ranges::all_of(block, [](std::uint8_t byte) { return byte == 0xFF; });
      // Counts seeds whose block is neither untouched nor fully 0xFF.
      half_erased += !erased && !std::ranges::equal(block, was) ? 1 : 0;
    }
    EXPECT_GT(half_erased, kSeeds / 2) << "the cut never fell in the middle of the erase";
  });
}

TEST(NorFlash, ACutReplaysByItsSeedAndBeforeTheFirstChangesNothing) {
  tests::in_task([] {
    // Runs the same three operations on zeroed cells each time, so results differ only by seed and
    // cut. Returns a copy of the one block.
    const auto after_cut = [](std::uint64_t seed, std::uint64_t cut) {
      std::vector<std::uint8_t> content(NorFlash::kSize, 0);
      const CutChip chip(content, seed, cut);
      program(kBlock, 0);
      erase(kBlock);
      program(kBlock, 0x1234);
      EXPECT_EQ(chip.cuts, 1);
      return std::vector(content.begin() + kBlock, content.begin() + kBlock + kBlockSize);
    };
    EXPECT_EQ(after_cut(7, 2), after_cut(7, 2));
    EXPECT_TRUE(after_cut(7, 2) != after_cut(8, 2)) << "the seed draws the bits";
    // With cut 3 the erase is complete and the last program is torn.
    EXPECT_EQ(after_cut(7, 3), after_cut(7, 3));
    // A cut of 0 takes the power before the first operation, so the block keeps its zeros.
    EXPECT_EQ(after_cut(7, 0), std::vector<std::uint8_t>(kBlockSize, 0));
    EXPECT_EQ(after_cut(7, 1), std::vector<std::uint8_t>(kBlockSize, 0))
        << "programming zeros over zeros changes nothing, whole or torn";
  });
}

}  // namespace
