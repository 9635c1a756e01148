// The configuration record and the files beside it through power cuts and damaged bytes.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pform/bsp/config_record.h"
#include "pform/bsp/ffs/file_system.h"
#include "tests/pform/stores/files_bench.h"
#include "tests/support/power_cuts.h"

namespace tests {
namespace {

using namespace orv;
using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;

constexpr std::string_view kOtherFile = "/bin/other";
const std::string kOtherContent = "a file that no save touches";

constexpr std::uint64_t kCutsInCheck = 400;

class RecordStore : public Files {
 protected:
  /// A telephone's start: the file system is mounted and the record loaded.
  void start() {
    sys_initenv();
    ffs_init();
    gw_config_record = {};
    EXPECT_EQ(appConfigRestore(), 1);
  }

  static std::string stored() { return read(kConfigFile).value_or("(missing)"); }

  /// A first start, the other file, and `saves` more saves of the record, the last with the web
  /// administrator "aaaa". Returns the stored record.
  std::string saved(int saves) {
    start();
    EXPECT_TRUE(write(kOtherFile, kOtherContent));
    for (int save = 1; save <= saves; ++save) {
      gw_config_record.web_admin.name = save == saves ? "aaaa" : "save";
      gw_config_record.hs_txvol = static_cast<std::uint8_t>(save);
      EXPECT_EQ(appConfigStore(), 1);
    }
    return stored();
  }

  /// Runs `change` whole once to count its operations, then with the power cut inside each of
  /// them that `cuts_for` chooses, with the flash as it was at first each time, and starts the
  /// telephone for `check`. Returns the number of cuts.
  std::size_t sweep(const std::function<void()>& change, const std::function<void()>& check) {
    const std::string before = peek(kEnv, kEnd - kEnv);
    const std::uint64_t operations = chip.operations();
    change();
    const std::vector<std::uint64_t> cuts = cuts_for(chip.operations() - operations, kCutsInCheck);
    std::printf("%llu flash operations\n",
                static_cast<unsigned long long>(chip.operations() - operations));
    for (const std::uint64_t operation : cuts) {
      SCOPED_TRACE("ORV_POWER_CUTS=" + std::to_string(operation));
      poke(kEnv, before);
      chip.cut_power_after(operation, [] {});
      change();
      chip.reset();
      printed.clear();
      start();
      check();
      if (HasFailure()) break;
    }
    return cuts.size();
  }

  /// With the record stored as `old`, a save of the web administrator "zzzz" is cut at each of its
  /// operations: the next start finds the old record or the new, whole, and the other file.
  void save_is_kept_or_undone(const std::string& old) {
    const std::string changed = with(old, {{20511, "zzzz"}});
    const auto save = [&] {
      start();
      ASSERT_TRUE(stored() == old);
      gw_config_record.web_admin.name = "zzzz";
      appConfigStore();
    };
    const auto check = [&] {
      EXPECT_THAT(printed, Not(HasSubstr("APPCONFIG")));
      const std::string now = stored();
      EXPECT_TRUE(now == old || now == changed) << now.substr(0, 16);
      EXPECT_EQ(read(kOtherFile), kOtherContent);
      // What is left takes the next save.
      gw_config_record.ipsec = 1;
      EXPECT_EQ(appConfigStore(), 1);
      EXPECT_TRUE(stored() == with(now, {{25282, "\1"}}));
    };
    EXPECT_GT(sweep(save, check), 0);
  }
};

TEST_F(RecordStore, ASaveThatFitsBesideTheOldCopyKeepsTheOldOrTheNew) {
  mounted([&] {
    const std::string old = saved(1);
    // The next copy goes behind the two there are, and nothing is erased.
    const std::string before = peek(kEnv, kEnd - kEnv);
    const std::uint64_t operations = chip.operations();
    EXPECT_EQ(appConfigStore(), 1);
    EXPECT_EQ(chip.operations() - operations, 15 + 6 + 31284 + 1);
    poke(kEnv, before);
    save_is_kept_or_undone(old);
  });
}

TEST_F(RecordStore, ASaveThatCompactsKeepsTheOldOrTheNew) {
  mounted([&] {
    // Four copies fill the section; the fifth needs a compaction, which leaves the directories,
    // the other file and the new copy, in that order.
    const std::string old = saved(3);
    const std::string before = peek(kEnv, kEnd - kEnv);
    EXPECT_EQ(appConfigStore(), 1);
    EXPECT_EQ(peek(kFfs, 69), kEmptyImage);
    EXPECT_EQ(peek(kFfs + 69 + 15, 5), "other");
    EXPECT_EQ(peek(kFfs + 69 + 15 + 5 + kOtherContent.size() + 15, 6), "gwconf");
    poke(kEnv, before);
    save_is_kept_or_undone(old);
  });
}

TEST_F(RecordStore, AStartTakesTheNewerOfTwoWholeCopies) {
  mounted([&] {
    const std::string old = saved(1);
    // As if the power had gone after the new copy was whole, before the old one was removed.
    const std::size_t old_copy = 69 + 31305 + 15 + 5 + kOtherContent.size();
    ASSERT_EQ(peek(kFfs + old_copy + 15, 6), "gwconf");
    gw_config_record.web_admin.name = "bbbb";
    EXPECT_EQ(appConfigStore(), 1);
    poke(kFfs + old_copy + 3, "\x81");
    printed.clear();
    start();
    EXPECT_THAT(printed, HasSubstr("FFS: two copies of gwconf, the older removed\n"));
    EXPECT_TRUE(stored() == with(old, {{20511, "bbbb"}}));
    printed.clear();
    ffs_init();
    EXPECT_EQ(printed, "");
  });
}

/// Each byte of the directory "etc", damaged with each value, and whether that changes what the
/// entry is: its place, whether it is a valid directory, its name, its lengths or its id.
TEST_F(RecordStore, ADamagedDirectoryLosesNoFile) {
  constexpr std::size_t kEtc = 8;
  constexpr std::size_t kEntrySize = 15 + 3 + 2;
  // Of each byte, whether a change to it matters; the mode's low byte, the date, the time, the two
  // listed bytes and the attribute do not.
  constexpr bool kMatters[kEntrySize] = {true,  true,  false, true, false, false, false,
                                         false, false, false, true, true,  true,  true,
                                         false, true,  true,  true, true,  true};
  mounted([&] {
    const std::string old = saved(1);
    const std::string intact = peek(kFfs, kEnd - kFfs);
    for (std::size_t at = 0; at < kEntrySize; ++at) {
      for (const char damage : {'\x00', '\x7F', '\xFF', static_cast<char>(intact[kEtc + at] ^ 4)}) {
        if (damage == intact[kEtc + at]) continue;
        SCOPED_TRACE("byte " + std::to_string(at) + " of etc made " +
                     std::to_string(static_cast<std::uint8_t>(damage)));
        poke(kFfs, intact);
        content[kFfs + kEtc + at] = static_cast<std::uint8_t>(damage);
        printed.clear();
        start();
        const bool was_named = printed.find("FFS: ") != std::string::npos;
        const bool matters = kMatters[at] && !(at == 3 && (damage & 0xC3) == 0x83);
        EXPECT_EQ(was_named, matters) << printed;
        EXPECT_TRUE(stored() == old);
        EXPECT_EQ(read(kOtherFile), kOtherContent);

        gw_config_record.web_admin.name = "zzzz";
        EXPECT_EQ(appConfigStore(), 1);
        printed.clear();
        start();
        EXPECT_TRUE(stored() == with(old, {{20511, "zzzz"}}));
        EXPECT_EQ(read(kOtherFile), kOtherContent);
        EXPECT_EQ(printed.find("FFS: "), std::string::npos) << "repaired for good: " << printed;
        if (HasFailure()) return;
      }
    }
  });
}

TEST_F(RecordStore, ASaveThatFindsADamagedDirectoryRepairsItAndStores) {
  mounted([&] {
    const std::string old = saved(1);
    poke(kFfs + 8 + 15, "x");
    printed.clear();
    gw_config_record.web_admin.name = "zzzz";
    EXPECT_EQ(appConfigStore(), 1);
    EXPECT_THAT(printed, HasSubstr("FFS: directory etc is damaged, file system formatted with 5 "
                                   "entries kept\n"));
    start();
    EXPECT_TRUE(stored() == with(old, {{20511, "zzzz"}}));
    EXPECT_EQ(read(kOtherFile), kOtherContent);
  });
}

// Only a directory that files or other directories still use is worth a repair: here "ttyS" has
// lost its valid bit, and nothing stands in it.
TEST_F(RecordStore, ALostDirectoryThatNothingUsesIsLeftAsItIs) {
  constexpr std::size_t kTtysModeHigh = 8 + 2 * (15 + 3 + 2) + 3;
  mounted([&] {
    const std::string old = saved(1);
    poke(kFfs + kTtysModeHigh, "\x03");
    const std::string image = peek(kFfs, kEnd - kFfs);
    printed.clear();
    start();
    EXPECT_EQ(printed.find("FFS: "), std::string::npos) << printed;
    EXPECT_TRUE(peek(kFfs, kEnd - kFfs) == image);
    EXPECT_TRUE(stored() == old);
    EXPECT_EQ(read(kOtherFile), kOtherContent);
  });
}

TEST_F(RecordStore, AStartWithoutHeaderKeepsTheFilesThatFollowOnToErasedFlash) {
  mounted([&] {
    const std::string old = saved(3);
    // The header and the first block are gone, as in the middle of a compaction.
    std::fill_n(content.begin() + kFfs, 0x1'0000, 0xFF);
    printed.clear();
    start();
    EXPECT_THAT(printed,
                HasSubstr("FFS: no file system header, rebuilt with the 4 entries found\n"));
    EXPECT_TRUE(stored() == old);
    EXPECT_EQ(peek(kFfs, 69), kEmptyImage);
  });
}

TEST_F(Files, CompactionKeepsANewFileBehindAlignedEntriesWhoseDataIsMissing) {
  // Behind a removed file, two entries say that their data begins at the next block, but they end
  // before it.
  const std::string removed = "\0\0\xFF\x01\0\0\0\0\0\0\x01\x01\0\0\xFF"s + "r" + "1";
  const std::string aligned = "\0\0\xFF\xC1\0\0\0\0\0\0\x01\x05\0\0\xFF"s;
  poke(kFfs, kEmptyImage + removed + aligned + "p" + "12345" + aligned + "q" + "12345");
  mounted([&] {
    ASSERT_TRUE(write("/etc/new", "goodbye"));
    defragffs();
    EXPECT_EQ(read("/etc/new"), "goodbye");
    EXPECT_THAT(printed, Not(HasSubstr("ERROR")));
  });
}

}  // namespace
}  // namespace tests
