// The flash file system, and the configuration record that is kept in it.
#include "pform/bsp/ffs/file_system.h"

#include <map>
#include <random>

#include "host/board/bus.h"
#include "pform/bsp/config_record.h"
#include "tests/pform/stores/files_bench.h"

namespace tests {
namespace {

using namespace orv;
using namespace std::string_literals;
using testing::AnyOf;
using testing::HasSubstr;

// The image of an empty file system takes 69 bytes: 8 of header, then the directories etc, bin and
// ttyS with 20, 20 and 21. An entry is a head of 15 bytes, its name and its data, so the first
// file added starts at kFfs + 69.
TEST_F(Files, FormatsWhatIsNoFileSystemAndAppendsEntriesByteForByte) {
  // The junk stands in the last four bytes of the section, so the comparison with a fully erased
  // rest also proves that the format reaches the second 64 KB block.
  poke(kEnd - 4, "junk");
  mounted([&] {
    EXPECT_THAT(printed, HasSubstr("FlashEraseBlock(b03e0000,b03fffff);\n..\nFlash Disk Mounted"));
    EXPECT_TRUE(peek(kFfs, kEnd - kFfs) == kEmptyImage + erased(kEnd - kFfs - 69));

    printed.clear();
    // The mode carries more than the access: X shows up as the listing's letter a and as 0xA1
    // instead of 0x81 in the head, and 263 is cut to one byte, 263 - 256 = 7, the last byte of the
    // head.
    EXPECT_TRUE(write("/bin/a", "hello", "wX263"));
    EXPECT_EQ(printed, "\n  a    rwxrwxrwx 0:0 a:  7 i:2 Jan  1, 1970 12:00:00am       5 a");
    // The 23 bytes are 15 of head, 1 of name, 5 of data and the two 0xFF that mark the end. The
    // head starts with the number of the directory, 2 for bin, and has the length of the name at
    // offset 10 and that of the data, low byte first, at 11 to 13.
    EXPECT_EQ(peek(kFfs + 69, 23),
              "\x02\0\xFF\xA1\0\0\0\0\0\0\x01\x05\0\0\x07"
              "ahello\xFF\xFF"s);

    // Removing only clears the top bit of the mode, 0xA1 to 0x21, which flash can do without an
    // erase. The entry keeps its place as garbage and is listed with a b until a compaction drops
    // it.
    EXPECT_EQ(ffs_remove("/bin/a"), 0);
    EXPECT_EQ(peek(kFfs + 71, 2), "\xFF\x21");
    EXPECT_THAT(shell("ffs_ls", {{1}}),
                HasSubstr("\n      drwxrwxrwx 0:0 a:  0 i:0 Jul 27, 1999  2:17:40am       2 ttyS"
                          "\nb a    rwxrwxrwx"));
  });
}

// Modes, the two bytes, attributes, dates and times of entries that another writer made, as the
// listing shows them: a 12-hour clock, and the day, the month from 0 and the year from 1970.
TEST_F(Files, TheListingShowsEachFieldOfAnEntry) {
  // Each head is 15 bytes long and announces a name of two bytes and one byte of data, which the
  // loop below appends as t1 to t4 and x. Changing the name or data there means changing offsets
  // 10 and 11 here.
  const struct {
    std::string head;
    std::string line;
  } entries[] = {
      {"\0\0\xA4\x81\x20\0\0\x60\x03\xFA\x02\x01\0\0\xFF"s,
       "\n       rw r  r   3:250 a:255 i:0 Feb  1, 1970 12:00:00pm       1 t1"},
      {"\0\0\xFF\x9D\x7E\x3D\xBD\x68\0\0\x02\x01\0\0\0"s,
       "\n   evl rwxrwxrwx 0:0 a:  0 i:0 Dec 31, 2000  1:05:58pm       1 t2"},
      {"\0\0\xFF\x01\0\0\x60\xBF\0\0\x02\x01\0\0\x09"s,
       "\nb      rwxrwxrwx 0:0 a:  9 i:0 Jan  1, 1970 11:59:00pm       1 t3"},
      {"\x01\0\xFF\xA1\0\0\0\x58\0\0\x02\x01\0\0\x7F"s,
       "\n  a    rwxrwxrwx 0:0 a:127 i:1 Jan  1, 1970 11:00:00am       1 t4"},
  };
  std::string image = kEmptyImage;
  for (int i = 0; i < 4; ++i) image += entries[i].head + "t" + std::to_string(i + 1) + "x";
  poke(kFfs, image);
  mounted([&] {
    const std::string all = shell("ffs_ls", {{1}});
    const std::string valid = shell("ffs_ls", {{0}});
    for (const auto& [head, line] : entries) {
      EXPECT_THAT(all, HasSubstr(line));
      // line[0] is the line feed, so line[1] is the first column, where b marks an entry that is
      // not valid. The listing with argument 0 has to leave out just those, and the one with 1
      // shows them too.
      EXPECT_EQ(valid.find(line) != std::string::npos, line[1] != 'b') << line;
    }
  });
}

// The size is found by comparing the first 16 KB of the flash with those at 2 MB and then at 1 MB,
// so a byte that differs decides it only inside those 16 KB.
TEST_F(Files, FormattingUnmountsTellsTheSizeOfTheFlashAndMountsAnEmptyImage) {
  // The rest of the flash is 0xFF, and the environment at 0x3D0000 and the file system at 0x3E0000
  // lie outside the compared ranges. The one poked byte therefore decides the result alone.
  constexpr std::size_t k16KB = 16 * 1024;
  constexpr std::size_t kMB = 1024 * 1024;
  const struct {
    std::size_t differs_at;
    int megabytes;
  } cases[] = {
      {0, 0},                    // nothing differs
      {2 * kMB, 4},              // the first byte compared with 2 MB on
      {2 * kMB + k16KB - 1, 4},  // the last
      {2 * kMB + k16KB, 0},      // one past it
      {kMB + k16KB - 1, 2},      // the last compared with 1 MB on
      {kMB + k16KB, 0},          // one past it
  };
  mounted([&] {
    for (const auto& [differs_at, megabytes] : cases) {
      SCOPED_TRACE(differs_at);
      if (differs_at != 0) poke(differs_at, "\x5A");
      // The file has to be written anew in each round: it proves that the last format left a file
      // system that works, and its absence afterwards proves that this format emptied it.
      ASSERT_TRUE(write("/etc/f", "data"));
      EXPECT_EQ(shell("_ffs_FormatRootFlashDisk"),
                "\nFormating Flash Disk...\nFlash Disk Unmounted\nCalculated Flash size: " +
                    std::to_string(megabytes) +
                    " MB\nFlashEraseBlock(b03e0000,b03fffff);\n..\nFlash Disk Mounted");
      EXPECT_TRUE(peek(kFfs, kEnd - kFfs) == kEmptyImage + erased(kEnd - kFfs - 69));
      EXPECT_EQ(read("/etc/f"), std::nullopt);
      // The byte is erased again so that the next case differs in one place only. For the case
      // with 0 this writes 0xFF over 0xFF and changes nothing.
      poke(differs_at, "\xFF");
    }
    // With nothing mounted, nothing is unmounted.
    shell("ffs_RemoveSlotMount", {{0}});
    EXPECT_THAT(shell("_ffs_FormatRootFlashDisk"), HasSubstr("...\nCalculated Flash size: "));
    EXPECT_TRUE(write("/etc/g", "data"));

    // The shell's own format only says where to go for one.
    EXPECT_EQ(shell("ffs_format"), "Can't do it. You'd have to go to bootloader to format FFS.\n");
    EXPECT_EQ(read("/etc/g"), "data");

    // A flash that cannot be erased leaves nothing mounted.
    chip.stick();
    EXPECT_THAT(shell("_ffs_FormatRootFlashDisk"),
                testing::EndsWith("\nFormatting Flash disk Failed!"));
    EXPECT_EQ(read("/etc/g"), std::nullopt);
    EXPECT_EQ(ffs_fopen("/etc/h", "w"), nullptr);
    chip.reset();
  });
}

TEST_F(Files, OpensOnlyWhatThePathAndTheModeAllow) {
  mounted([&] {
    ASSERT_TRUE(write("/etc/f", "data"));
    // This path has 5 + 146 = 151 characters, the most that is accepted. With one more n it is in
    // the list of refused ones, and below it is created with the mode rw.
    const std::string longest = "/etc/" + std::string(146, 'n');
    // An existing file cannot be opened for writing, so a caller has to remove it first. The
    // others fail for a missing file or directory, a file used as a directory, a directory used as
    // a file, a doubled slash, a slot with nothing mounted, the length, or the modes ra and b.
    const std::pair<std::string, const char*> refused[] = {
        {"/etc/f", "w"}, {"/etc/f", "ra"}, {"/etc/f", "b"},       {"/etc/g", "r"},
        {"/bin/f", "r"}, {"/none/f", "w"}, {"/etc/f/g", "w"},     {"/etc", "r"},
        {"/", "w"},      {"//etc/f", "r"}, {"/slot1/etc/f", "r"}, {longest + "n", "w"}};
    for (const auto& [path, mode] : refused) EXPECT_EQ(ffs_fopen(path, mode), nullptr) << path;
    EXPECT_EQ(ffs_remove("/etc"), -1);
    EXPECT_TRUE(write(longest, "", "rw"));

    EXPECT_EQ(read("/slot0/etc/f"), "data");
    // The directory below does not exist and is accepted all the same, since setting the working
    // directory only edits a text. The step up then leaves /etc, from which f is found.
    shell("ffs_cwd", {{.text = "/etc/below"}});
    shell("ffs_cwd", {{.text = ".."}});
    EXPECT_EQ(read("f"), "data");

    std::vector<ffs_fcb*> open;
    // Five files can be open at once, even if they are the same one. The sixth open has to fail,
    // and the five are closed so that their places are free again.
    for (int i = 0; i < 5; ++i) open.push_back(ffs_fopen("f", "r"));
    EXPECT_THAT(open, testing::Each(testing::Ne(nullptr)));
    EXPECT_EQ(ffs_fopen("f", "r"), nullptr);
    for (ffs_fcb* const file : open) ffs_fclose(file);
    shell("ffs_cwd", {{.text = "/"}});
  });
}

TEST_F(Files, TheWorkingDirectoryChangesOnlyAsItsRulesSay) {
  mounted([&] {
    // From the root, a step up leaves the text empty. Both calls are made so that the steps below
    // start from a known directory.
    shell("ffs_cwd", {{.text = "/"}});
    shell("ffs_cwd", {{.text = ".."}});
    ASSERT_EQ(shell("ffs_pwd"), "\n");
    const std::string longest = "/" + std::string(510, 'x');
    // Each step builds on the one before, so their order matters. A text without a leading slash
    // is appended as it stands: /etc and below give /etcbelow, 9 characters, and the step up cuts
    // that at its last slash, leaving nothing. An empty text and .hidden change nothing. The
    // longest text has 511 characters; one more gives -1 and keeps the old directory.
    const struct {
      std::string text;
      int result;
      std::string shown;
    } steps[] = {
        {"/etc", 4, "/etc"},         {"", 4, "/etc"},
        {"below", 9, "/etcbelow"},   {"..", 0, ""},
        {"/etc/a/b", 8, "/etc/a/b"}, {".hidden", 8, "/etc/a/b"},
        {"..", 6, "/etc/a"},         {"..", 4, "/etc"},
        {longest, 511, longest},     {"y", -1, longest},
        {"/etc", 4, "/etc"},
    };
    for (const auto& [text, result_number, shown] : steps) {
      shell("ffs_cwd", {{.text = text}});
      // The number is the length of the directory after the step. It has to be checked before the
      // next line, because each call of shell() overwrites result.
      EXPECT_EQ(result.number, result_number) << text;
      EXPECT_EQ(shell("ffs_pwd"), shown + "\n") << text;
    }
    shell("ffs_cwd");
    EXPECT_EQ(result.number, -1) << "no text";
    EXPECT_EQ(shell("ffs_pwd"), "/etc\n");
    ASSERT_TRUE(write("/etc/f", "data"));
    EXPECT_EQ(read("f"), "data");
    shell("ffs_cwd", {{.text = ".."}});
  });
}

TEST_F(Files, SeeksPastTheEndOnlyWhileWriting) {
  mounted([&] {
    ffs_fcb* file = ffs_fopen("/f", "w");
    // The count returned is in items, so four bytes in items of two make 2.
    EXPECT_EQ(ffs_fwrite(base::as_bytes("abcd"), 2, file), 2);
    // The cursor goes from 4 to 6, and then back by 5 to 1, where B replaces b. The file keeps the
    // length 6 that the seek gave it, and the gap at 4 and 5, which was never written, reads as
    // erased flash.
    EXPECT_EQ(ffs_fseek(file, 2, SeekOrigin::end), 0);
    EXPECT_EQ(ffs_fseek(file, -5, SeekOrigin::cursor), 0);
    ffs_fwrite(base::as_bytes("B"), 1, file);
    ffs_fclose(file);
    EXPECT_EQ(read("/f"), "aBcd\xFF\xFF");

    file = ffs_fopen("/f", "r");
    std::array<std::uint8_t, 8> buffer{};
    EXPECT_EQ(ffs_fseek(file, 1, SeekOrigin::start), 0);
    // Both seeks would leave the file, to 7 and to -1, and have to fail without moving the cursor.
    // The read below shows that it is still at 1, since it begins with B; the five bytes from
    // there hold two whole items of two.
    EXPECT_EQ(ffs_fseek(file, 1, SeekOrigin::end), -1);
    EXPECT_EQ(ffs_fseek(file, -2, SeekOrigin::cursor), -1);
    EXPECT_EQ(ffs_fwrite(buffer, 1, file), 0);
    EXPECT_EQ(ffs_fread(buffer, 2, file), 2);
    EXPECT_EQ(buffer[0], 'B');
    EXPECT_EQ(ffs_fclose(file), 0);
  });
}

TEST_F(Files, RefusesAFileThatIsOneByteTooLong) {
  mounted([&] {
    // What is left of the 128 KB after the empty image (69), the head (15), the name (1) and the
    // end marker (2): 131072 - 87 = 130985 bytes.
    constexpr std::size_t kRoom = kEnd - kFfs - 69 - 15 - 1 - 2;
    const std::uint64_t operations = chip.operations();
    EXPECT_FALSE(write("/f", std::string(kRoom + 1, 'x')));
    EXPECT_THAT(printed, HasSubstr("\nInsufficient Flash Disk Space!\n"));
    // The refusal has to come before the flash is touched. No part of the file may stay behind, or
    // the file that just fits would no longer do so in the next step.
    EXPECT_EQ(chip.operations(), operations);
    EXPECT_TRUE(write("/f", std::string(kRoom, 'x')));
  });
}

TEST_F(Files, CompactionDropsGarbageAndKeepsAlignedDataOnItsBoundary) {
  // Behind a badly named file stands one whose two bytes begin the second block.
  poke(kFfs, kEmptyImage +
                 "\0\0\xFF\x81\0\0\0\0\0\0\x03\0\0\0\xFF"
                 "a b"s +
                 "\0\0\xFF\xC1\0\0\0\0\0\0\x01\x9B\xFF\0\xFF"
                 "z"s);
  // The second file's data starts at 69 + 18 + 16 = 103 and is 0xFF9B = 65435 long, so it ends at
  // 0x10002. All but its last two bytes are padding, which puts hi on the block boundary, and a
  // read returns hi alone.
  poke(kFfs + 0x1'0000, "hi");
  mounted([&] {
    EXPECT_EQ(read("/a b"), "");
    defragffs();
    // Dropping the first file moves the head of z down by 18 bytes, but hi must not move. The
    // padding grows by the same 18, so the stored length goes from 0xFF9B to 0xFFAD and the data
    // still ends at 85 + 65453 = 0x10002.
    EXPECT_EQ(peek(kFfs, 86), kEmptyImage +
                                  "\0\0\xFF\xC1\0\0\0\0\0\0\x01\xAD\xFF\0\xFF"
                                  "z\xFF"s);
    EXPECT_EQ(peek(kFfs + 0x1'0000, 3), "hi\xFF");
    EXPECT_EQ(read("/z"), "hi");

    // With no garbage left and nothing behind the last entry, a second compaction must not wear
    // the flash with a single operation.
    const std::uint64_t operations = chip.operations();
    defragffs();
    EXPECT_EQ(chip.operations(), operations);
  });
}

// Behind the first file, whose head is damaged, stand a removed file and a valid one. The start
// keeps what it finds from the first entry behind the damage, and names the place.
TEST_F(Files, AStartNamesTheDamagedEntryAndCountsWhatItFindsBehindIt) {
  // Each entry is 17 bytes long. The removed one differs in its mode only, 0x01 where the valid
  // one has 0x81; it counts among the two entries kept but still cannot be read.
  const std::string file = "\0\0\xFF\x81\0\0\0\0\0\0\x01\x01\0\0\xFF"s;
  const std::string removed = "\0\0\xFF\x01\0\0\0\0\0\0\x01\x01\0\0\xFF"s;
  const std::string image = kEmptyImage + file + "a1" + removed + "r2" + file + "b3";
  const struct {
    std::size_t at;
    char damage;
    const char* told;
  } cases[] = {
      {1, '\xFF', "FFS: entries found behind the end at 0xb03e0045, 2 of them kept\n"},
      {10, '\x7F', "FFS: damaged entry at 0xb03e0045, 2 entries behind it kept\n"},
  };
  for (const auto& [at, damage, told] : cases) {
    SCOPED_TRACE(told);
    chip.reset();
    printed.clear();
    poke(kFfs, image);
    // The damage goes to the first file's entry, at 69 = 0x45 in the section, which is the place
    // that both messages name. Offset 1 belongs to the directory number and offset 10 is the
    // length of the name.
    content[kFfs + 69 + at] = static_cast<std::uint8_t>(damage);
    mounted([&] {
      EXPECT_THAT(printed, HasSubstr(told));
      EXPECT_EQ(read("/b"), "3");
      EXPECT_EQ(read("/a"), std::nullopt);
      EXPECT_EQ(read("/r"), std::nullopt);
    });
  }
}

// The entries behind a damaged one are found too when they fill the file system to its last byte.
TEST_F(Files, AStartFindsTheEntriesBehindADamagedOneUpToTheLastByte) {
  // The section less the empty image (69), the damaged entry (17) and the head and name of b (16),
  // which is 130970 or 0x1FF9A. Its three bytes go into the head low byte first, and no room is
  // left for an end marker.
  constexpr std::size_t kLength = 0x2'0000 - 69 - 17 - 16;
  const std::string length = {static_cast<char>(kLength & 0xFF), static_cast<char>(kLength >> 8),
                              static_cast<char>(kLength >> 16)};
  poke(kFfs, kEmptyImage + "\0\0\xFF\x81\0\0\0\0\0\0\x7F\x01\0\0\xFF"s + "a1" +
                 "\0\0\xFF\x81\0\0\0\0\0\0\x01"s + length + "\xFF" + "b" +
                 std::string(kLength, 'b'));
  ASSERT_EQ(content[kEnd - 1], 'b');
  mounted([&] {
    EXPECT_THAT(printed, HasSubstr("FFS: damaged entry at 0xb03e0045, 1 entries behind it kept\n"));
    EXPECT_EQ(read("/b"), std::string(kLength, 'b'));
  });
}

// A compaction works without a word on the console, and leaves nothing behind the new image.
TEST_F(Files, ACompactionThatShrinksTheImageErasesTheBlocksBehindItQuietly) {
  mounted([&] {
    // With 70000 bytes this file runs beyond the first 64 KB block, so the image needs two blocks
    // before the compaction and one after it.
    ASSERT_TRUE(write("/etc/big", std::string(70000, 'x')));
    ASSERT_TRUE(write("/etc/s", "small"));
    ASSERT_EQ(ffs_remove("/etc/big"), 0);
    printed.clear();
    EXPECT_EQ(defragffs(), 1);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(read("/etc/s"), "small");
    EXPECT_EQ(read("/etc/big"), std::nullopt);
    EXPECT_TRUE(peek(kFfs + 69 + 15 + 1 + 5, 2) == "\xFF\xFF") << "the end marker";
    EXPECT_TRUE(peek(kFfs + 0x1'0000, 0x1'0000) == erased(0x1'0000));
  });
}

// With no garbage, what stands in the blocks behind the last entry is erased, and no more.
TEST_F(Files, ACompactionWithoutGarbageOnlyErasesTheBlocksBehindTheLastEntry) {
  mounted([&] {
    ASSERT_TRUE(write("/etc/s", "small"));
    // The last entry ends in the first block, so this junk lies in a block that holds no entry and
    // can be erased without copying anything.
    poke(kFfs + 0x1'8000, "junk");
    const std::string image = peek(kFfs, 0x1'0000);
    const std::uint64_t operations = chip.operations();
    EXPECT_EQ(defragffs(), 1);
    EXPECT_EQ(chip.operations() - operations, 1) << "one erase";
    EXPECT_TRUE(peek(kFfs, 0x1'0000) == image);
    EXPECT_TRUE(peek(kFfs + 0x1'0000, 0x1'0000) == erased(0x1'0000));
    EXPECT_EQ(read("/etc/s"), "small");
  });
}

// A directory of its own, inside "etc", stays with its file when "etc" is made again.
TEST_F(Files, ADirectoryBelowADamagedOneKeepsItsFiles) {
  // The directories are linked by numbers: the head of sub names 1, which is etc, and its data
  // gives its own number 4, which the head of f names. The file is found again only if this chain
  // holds in the new image.
  poke(kFfs, kEmptyImage +
                 "\x01\0\xFF\x83\0\0\0\0\0\0\x03\x02\0\0\0"
                 "sub\x04\0"
                 "\x04\0\xFF\x81\0\0\0\0\0\0\x01\x01\0\0\xFF"
                 "fz"s);
  // Behind the header (8) and the first head (15) stands the name etc, which becomes xtc here.
  poke(kFfs + 8 + 15, "x");
  mounted([&] {
    EXPECT_THAT(printed, HasSubstr("FFS: directory etc is damaged, file system formatted with 5 "
                                   "entries kept\n"));
    EXPECT_EQ(read("/etc/sub/f"), "z");
  });
}

TEST_F(Files, AgreesWithAPlainMapThroughRandomChanges) {
  mounted([&] {
    // The names are picked to be mixed up easily: one is the start of another, and the same name
    // stands in three directories. An empty optional means that there is no such file, unlike a
    // file of length 0.
    std::map<std::string, std::optional<std::string>> expected{
        {"/a", {}}, {"/ab", {}}, {"/etc/a", {}}, {"/bin/a", {}}, {"/ttyS/x.y", {}}};
    // The seed is fixed, so a failure comes back at the same change when the test is run again.
    std::mt19937 random(3);
    for (int change = 0; change < 300 && !HasFailure(); ++change) {
      auto& [path, data] = *std::next(expected.begin(), random() % 5);
      if (random() % 10 == 0) defragffs();
      // The removal comes first because an existing file cannot be opened for writing. It must
      // succeed exactly when the map holds data. One change in four, on average, then leaves the
      // file out.
      EXPECT_EQ(ffs_remove(path), data ? 0 : -1);
      data.reset();
      if (random() % 4 != 0) data.emplace(random() % 600, static_cast<char>(random()));
      EXPECT_TRUE(!data || write(path, *data));
      for (const auto& [name, held] : expected) EXPECT_EQ(read(name), held) << change;
    }
  });
}

TEST_F(Files, NeverShowsAPartOfAFileWhereverThePowerIsCut) {
  mounted([&] {
    write("/etc/old", "old");
    // The order counts: the compaction runs first on whatever the cut left, and the new file then
    // has to fit behind the result.
    const auto is_still_usable = [] {
      defragffs();
      EXPECT_TRUE(write("/etc/next", "next"));
      EXPECT_EQ(read("/etc/next"), "next");
    };
    const auto after_a_write = [&] {
      // A new ffs_init stands for the start after the power cut. The new file may then be missing
      // or whole, but the file that was not being written has to be there.
      ffs_init();
      EXPECT_THAT(read("/etc/new"), AnyOf(std::nullopt, "whole"s));
      is_still_usable();
      EXPECT_EQ(read("/etc/old"), "old");
    };
    // The lower bound makes sure that the loop really cut inside many operations. Without it, a
    // write that did nothing would pass.
    EXPECT_GT(cut_power_in([] { write("/etc/new", "whole"); }, after_a_write), 20);

    // The removed file gives the compaction garbage to drop, so that it has to rewrite the image.
    // Here a cut may cost the file, and only a partial one is an error.
    ffs_remove("/etc/old");
    const auto after_a_compaction = [&] {
      ffs_init();
      EXPECT_THAT(read("/etc/new"), AnyOf(std::nullopt, "whole"s));
      is_still_usable();
    };
    EXPECT_GT(cut_power_in(defragffs, after_a_compaction), 80);
  });
}

TEST_F(Files, StaysInsideItsSectionWhicheverByteIsDamaged) {
  mounted([&] {
    write("/etc/f", "data");
    const std::string intact = peek(kFfs, kEnd - kFfs);
    // The range covers the empty image (69), the entry of f (15 + 1 + 4), the end marker (2) and
    // one erased byte behind it, offsets 0 to 91.
    for (std::size_t at = 0; at < 92; ++at) {
      for (const std::uint8_t damage : {0x00, 0x7F, 0xFF}) {
        poke(kFfs, intact);
        content[kFfs + at] = damage;
        printed.clear();
        ffs_init();
        // The results of these calls are ignored, as damage may well lose the file. What counts is
        // that none of them reaches an address outside the section.
        read("/etc/f");
        defragffs();
        write("/etc/g", "more");
        EXPECT_THAT(printed + shell("ffs_ls", {{1}}), testing::Not(HasSubstr("us error"))) << at;
      }
    }
    // The block before the section holds the environment, whose mark lies in its first 16 bytes.
    // The other 0xFFF0 bytes, up to kFfs, have to be untouched.
    EXPECT_TRUE(peek(kEnv + 16, 0xFFF0) == erased(0xFFF0));
  });
}

using Configuration = Files;

TEST_F(Configuration, IsMadeAtTheFirstStartAndStoredByteForByte) {
  mounted([&] {
    EXPECT_EQ(appConfigRestore(), 1);
    EXPECT_THAT(printed, HasSubstr("APPCONFIG: gw config file does not exist.\n"));
    EXPECT_EQ(env_text("gwconfig"), "/etc/gwconf");
    EXPECT_TRUE(read(kConfigFile) == factory_file());

    ConfigRecord& record = gw_config_record;
    record.hf_rxvol = 9;
    record.nat_tcp[1] = {"10.0.0.1", "80"};
    record.nat_udp[19] = {"10.0.0.2", "123456"};
    record.dhcp_reservations[126] = {1, "10.0.0.3", "0011223344AA"};
    record.ipsec = 1;
    // The file stores the 20 rows of each nat table by column, first the addresses of 16 bytes and
    // then the ports of 6: 20591 + 320 = 20911, and 20911 + 120 = 21031 starts the next table. The
    // 127 reservations of 30 bytes end at 21471 + 3810 = 25281. A port of six digits fills its
    // field without a closing zero.
    const std::string changed = with(factory_file(), {{13, "\x09"},
                                                      {20591 + 16, "10.0.0.1"},
                                                      {20911 + 6, "80"},
                                                      {21031 + 19 * 16, "10.0.0.2"},
                                                      {21351 + 19 * 6, "123456"},
                                                      {21471 + 126 * 30,
                                                       "\x01"
                                                       "10.0.0.3"},
                                                      {21471 + 126 * 30 + 17, "0011223344AA"},
                                                      {25282, "\x01"}});
    // More saves than the section could hold without compacting, each from what the last left.
    for (int save = 0; save < 5; ++save) {
      // Five files of 31284 bytes make 156420, more than the 131072 of the section. Clearing the
      // record before the restore makes sure that its content comes from the flash.
      EXPECT_EQ(appConfigStore(), 1);
      EXPECT_TRUE(read(kConfigFile) == changed);
      record = {};
      EXPECT_EQ(appConfigRestore(), 1);
    }
  });
}

TEST_F(Configuration, IsRebuiltFromWhatCanBeTrustedOfAFile) {
  struct Case {
    std::string stored;
    const char* message;
    std::string rebuilt;
  };
  const std::string own = with(factory_file(), {{3, "\2"}, {99, "r"}, {25281, "\1"}});
  // A file cut to 100 bytes keeps the changes at 3 and 99, while 25281, behind the cut, returns to
  // its default of 0. With a wrong byte 1 the file keeps 99 and 25281, but byte 3 goes back to 3.
  // An empty file leaves the defaults alone.
  const Case cases[] = {
      {own.substr(0, 100), "(0x64 != 0x7a34)", with(own, {{25281, "\0"s}})},
      {with(own, {{1, "\1"}}), "magic number invalid", with(own, {{3, "\3"}})},
      {"", "magic number invalid", factory_file()},
  };
  mounted([&] {
    for (const Case& file : cases) {
      // The old file has to go first, since write() cannot open an existing one. Clearing the
      // record as well keeps one case from passing on what the last one left in memory.
      ffs_remove(kConfigFile);
      write(kConfigFile, file.stored);
      gw_config_record = {};
      printed.clear();
      EXPECT_EQ(appConfigRestore(), 1);
      EXPECT_THAT(printed, HasSubstr(file.message));
      EXPECT_TRUE(read(kConfigFile) == file.rebuilt) << file.stored.size();
    }
  });
}

TEST_F(Configuration, ASaveThatFailsSaysSo) {
  mounted([&] {
    appConfigRestore();
    chip.cut_power_after(100, [] {});
    EXPECT_EQ(appConfigStore(), 0) << "the flash gave out in the middle of the file";
    chip.reset();
    EXPECT_EQ(appConfig_FactorySet(), 1);

    chip.stick();
    EXPECT_EQ(appConfig_FactorySet(), 0);
    chip.reset();

    defragffs();
    // The empty image, the configuration (15 + 6 + 31284) and this filler (15 + 6 + 70000) take
    // 101395 bytes, which leaves 29677, too few for a second copy. The failed save must leave the
    // stored file as it was, without the changed vad.
    ASSERT_TRUE(write("/bin/filler", std::string(70'000, 'x')));
    gw_config_record.vad = 1;
    EXPECT_EQ(appConfigStore(), 0) << "there is no room";
    EXPECT_TRUE(read(kConfigFile) == factory_file());
  });
}

TEST_F(Files, AFileBeingWrittenReadsBackWhatWasWrittenAndAnOpenFileIsNotAtItsEnd) {
  mounted([&] {
    ffs_fcb* const file = ffs_fopen("/etc/w", "w");
    EXPECT_EQ(ffs_feof(file), 0);
    ffs_fwrite(base::as_bytes(std::string_view("hello world")), 1, file);
    std::array<std::uint8_t, 8> buffer{};
    EXPECT_EQ(ffs_fread2(buffer, file), 0U) << "the cursor is at the end";
    EXPECT_EQ(ffs_fseek(file, 1, SeekOrigin::start), 0);
    EXPECT_EQ(ffs_fread2(std::span(buffer).first(4), file), 4U);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), "ello");
    EXPECT_EQ(ffs_fread2(buffer, file), 6U);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 6), " world");
    // The cursor stands behind the last byte, and the answer is still 0: it tells whether the file
    // is open, so a loop that reads until it is 1 would not end.
    EXPECT_EQ(ffs_feof(file), 0);
    EXPECT_EQ(ffs_fclose(file), 0);
    EXPECT_EQ(ffs_feof(file), 1) << "closed";
    EXPECT_EQ(ffs_feof(nullptr), 1);
    EXPECT_EQ(read("/etc/w"), "hello world");
  });
}

// A fourth header byte of 1 to 127 marks an image of a later format: it is neither mounted nor
// formatted, and it is whole again once the byte is one of ours.
TEST_F(Files, AnImageOfALaterFormatIsLeftAloneAndUnmounted) {
  mounted([&] {
    ASSERT_TRUE(write("/etc/f", "data"));
    // The last case puts the 0 of the empty image back, which the comparison of the header below
    // relies on. It needs the suffix s, as a plain literal would give an empty string.
    const std::pair<std::string, bool> cases[] = {
        {"\x01", false}, {"\x7F", false}, {"\x80", true}, {"\xFF", true}, {"\0"s, true}};
    for (const auto& [format, mounts] : cases) {
      poke(kFfs + 3, format);
      shell("ffs_init");
      EXPECT_EQ(read("/etc/f").has_value(), mounts) << int{format[0]};
    }
    EXPECT_EQ(peek(kFfs, 8), kEmptyImage.substr(0, 8));
  });
}

TEST_F(Files, OnlyAFileSystemIsMountedInASlotAndAnUnmountedOneIsOutOfReach) {
  mounted([&] {
    ASSERT_TRUE(write("/etc/f", "data"));
    // This board has nothing where the slots' images would be.
    EXPECT_EQ(shell("ffs_AddNewSlotMount", {{1}}), "Bus error: read at 0xbc000000\n");
    EXPECT_EQ(result.number, 4);
    // Slot 3 is looked for 0x10000 behind slot 1, so the images stand 0x8000 apart, beginning with
    // slot 1 at 0xbc000000.
    EXPECT_EQ(shell("ffs_AddNewSlotMount", {{3}}), "Bus error: read at 0xbc010000\n");
    EXPECT_EQ(result.number, 4);
    EXPECT_EQ(read("/slot1/etc/f"), std::nullopt);
    shell("ffs_RemoveSlotMount", {{1}});
    EXPECT_EQ(result.number, 1);

    shell("ffs_RemoveSlotMount", {{0}});
    EXPECT_EQ(result.number, 0);
    EXPECT_EQ(read("/etc/f"), std::nullopt);
    EXPECT_EQ(ffs_fopen("/etc/g", "w"), nullptr);
    shell("ffs_RemoveSlotMount", {{0}});
    EXPECT_EQ(result.number, 1);

    shell("ffs_init");
    EXPECT_EQ(read("/etc/f"), "data");
  });
}

TEST_F(Files, NineFileSystemsAreMountedAtMostAndASlotReadsItsOwnImage) {
  constexpr port::Address kSlots = 0xBC00'0000;
  constexpr std::size_t kSlotSize = 0x8000;
  host::Memory images(kSlots, 9 * kSlotSize, std::chrono::nanoseconds(20));
  for (int slot = 1; slot <= 9; ++slot) {
    // An empty image of 32 KB with the file /etc/n, which holds the slot's number.
    const std::string image = with(kEmptyImage, {{4, "\0\x80\0\0"s}}) +
                              "\x01\0\xFF\x81\0\0\0\0\0\0\x01\x01\0\0\xFF"
                              "n"s +
                              std::to_string(slot) + "\xFF\xFF";
    std::ranges::copy(base::as_bytes(image),
                      images.bytes().subspan((slot - 1) * kSlotSize).begin());
  }
  mounted([&] {
    for (int slot = 1; slot <= 8; ++slot) {
      shell("ffs_AddNewSlotMount", {{slot}});
      EXPECT_EQ(result.number, 0) << slot;
    }
    EXPECT_EQ(read("/slot1/etc/n"), "1");
    EXPECT_EQ(read("/slot8/etc/n"), "8");
    shell("ffs_AddNewSlotMount", {{4}});
    EXPECT_EQ(result.number, 5) << "already mounted";

    // Slot 0 and the slots 1 to 8 already make nine. Only when slot 4 is given up below does slot
    // 9 find a place, which shows that the limit is on the number of mounts and not on the number
    // of the slot.
    shell("ffs_AddNewSlotMount", {{9}});
    EXPECT_NE(result.number, 0) << "a tenth mount";
    EXPECT_EQ(read("/slot9/etc/n"), std::nullopt);
    shell("ffs_RemoveSlotMount", {{4}});
    EXPECT_EQ(result.number, 0);
    shell("ffs_AddNewSlotMount", {{9}});
    EXPECT_EQ(result.number, 0);
    EXPECT_EQ(read("/slot9/etc/n"), "9");
    EXPECT_EQ(read("/slot4/etc/n"), std::nullopt);
    EXPECT_EQ(read("/etc/n"), std::nullopt) << "slot 0 is the section FFS";
    shell("ffs_init");
  });
}

TEST_F(Files, ReadsWholeItemsAndSeeksToTheEndsButNotBeyondWhileReading) {
  mounted([&] {
    ASSERT_TRUE(write("/etc/f", "abcdef"));
    ffs_fcb* const file = ffs_fopen("/etc/f", "r");
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(ffs_fread(buffer, 0, file), 0U);
    EXPECT_EQ(ffs_fread(std::span(buffer).first(2), 1, file), 2U);
    EXPECT_EQ(ffs_fread(buffer, 4, file), 1U);
    EXPECT_EQ(ffs_fread(buffer, 4, file), 0U) << "two bytes are no whole item, and were read";
    EXPECT_EQ(ffs_fseek(file, 0, SeekOrigin::end), 0);
    EXPECT_EQ(ffs_fread(buffer, 1, file), 0U);
    EXPECT_EQ(ffs_fseek(file, 0, SeekOrigin::start), 0);
    EXPECT_EQ(ffs_fread(buffer, 2, file), 2U);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "abcd");
    EXPECT_EQ(ffs_fseek(file, -4, SeekOrigin::cursor), 0);
    EXPECT_EQ(ffs_fseek(file, -1, SeekOrigin::cursor), -1);
    ffs_fclose(file);

    // The pointer is used after the close on purpose: reads have to answer 0 and seeks -1, the
    // same as for a null file.
    EXPECT_EQ(ffs_fread(buffer, 1, file), 0U) << "closed";
    EXPECT_EQ(ffs_fread2(buffer, file), 0U);
    EXPECT_EQ(ffs_fseek(file, 0, SeekOrigin::start), -1);
    EXPECT_EQ(ffs_fread2(buffer, nullptr), 0U);
    EXPECT_EQ(ffs_fseek(nullptr, 0, SeekOrigin::start), -1);
  });
}

TEST_F(Configuration, ARebuiltRecordThatCannotBeStoredSaysSo) {
  mounted([&] {
    // These seven bytes are no valid record, so the restore has to build one, and the stuck chip
    // then makes storing it fail. The second restore meets the same situation with a working chip
    // and ends with the defaults.
    write(kConfigFile, "damaged");
    chip.stick();
    printed.clear();
    EXPECT_EQ(appConfigRestore(), 0);
    EXPECT_THAT(printed, HasSubstr("APPCONFIG: Flash configuration(default) write failed.\n"));
    chip.reset();
    EXPECT_EQ(appConfigRestore(), 1) << "rebuilt and stored now";
    EXPECT_TRUE(read(kConfigFile) == factory_file());
  });
}

}  // namespace
}  // namespace tests
