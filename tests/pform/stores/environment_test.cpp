// The environment store: its bytes, its limits, power cuts and damage.
#include <map>
#include <random>

#include "host/loader/boot_loader.h"
#include "host/loader/settings.h"
#include "pform/bsp/env/env_copy.h"
#include "pform/bsp/env/env_log.h"
#include "pform/bsp/env/secrets.h"
#include "pform/bsp/ffs/ffs_image.h"
#include "pform/bsp/ffs/file_system.h"
#include "pform/bsp/flash/nor_driver.h"
#include "tests/pform/stores/flash_bench.h"
#include "tests/support/shell_routine.h"

namespace tests {
namespace {

using namespace orv;
using namespace std::string_literals;
using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using SettingMap = std::map<std::string, std::string>;

// Drives the settings store over a simulated flash and judges it twice, through the firmware's
// calls and through the boot loader's reading of the same bytes. The section begins with a 16-byte
// unit for the version text; records of whole 16-byte units follow, up to `kFfs`, where the file
// system begins. The helpers bring the log into a wanted state, and tests then damage `content`
// directly, make the chip fail or cut the power at one flash operation after another. `printed`
// gathers the messages, so it is cleared before a step whose messages matter.
class Environment : public FlashBench {
 protected:
  /// The boot loader's reading, which shares no code with the firmware's.
  host::Settings loader() { return host::Settings(content); }

  /// With the file system mounted, where a compaction keeps a copy of the settings.
  void on_the_board(const std::function<void()>& body) {
    // Drops what mounting printed, so that a body can compare `printed` as a whole with what its
    // own steps wrote.
    FlashBench::on_the_board([&] {
      ffs_init();
      printed.clear();
      body();
    });
  }

  /// Leaves 15 units free.
  static void fill_up() {
    // A record takes 5 header bytes, then the name and the value, each with its ending zero,
    // rounded up to units of 16 bytes. Here that is 5 + 4 + 4071 = 4080 bytes, or 255 units, the
    // most that the length byte can hold. Sixteen of them take 4080 of the 4095 units behind the
    // version text. The 15 are left only if the section was empty before.
    for (int i = 10; i < 26; ++i) sys_setenv("F" + std::to_string(i), std::string(4070, 'x'));
  }

  /// Live records of that name, and whether all behind the log's end is erased.
  std::pair<int, bool> survey(const std::string& name) {
    int live = 0;
    std::size_t at = kEnv + 16;
    for (; at < kFfs && content[at] != 0xFF; at += 16 * std::size_t{content[at + 4]}) {
      // The flags 0xFD mark a live record that is stored by its name, so a name stored as an id,
      // such as IPA, is not counted. The comparison takes in the ending zero, so that asking for
      // "AB" does not count "ABCD".
      if (content[at + 1] == 0xFD && peek(at + 5, name.size() + 1) == name + '\0') ++live;
    }
    // Programming flash only clears bits, so a later record written over leftovers would come out
    // mixed with them.
    return {live, peek(at, kFfs - at) == erased(kFfs - at)};
  }

  /// The file system is whole, and nothing but its files was written there.
  bool holds_only_files() const {
    const orv::FlashSection section{host::NorFlash::kBase + kFfs, kEnd - kFfs};
    // Turns the address at which the walk over the files ends into an offset in `content`. A
    // settings write that ran past `kFfs` would spoil the "FFS" there, and stray bytes behind the
    // last file would not read as erased.
    const std::size_t end = FfsWalk(ffs_image_in(section)).finish() - host::NorFlash::kBase;
    return peek(kFfs, 3) == "FFS" && peek(end, kEnd - end) == erased(kEnd - end);
  }

  /// Where each record of the log begins, live or retired.
  std::vector<std::size_t> records() const {
    std::vector<std::size_t> offsets;
    // A length of 0 ends the walk too, since a step of 0 units would never get past that record.
    for (std::size_t at = kEnv + 16; at < kFfs && content[at] != 0xFF && content[at + 4] != 0;
         at += 16 * std::size_t{content[at + 4]}) {
      offsets.push_back(at);
    }
    return offsets;
  }

  std::size_t free_units() const {
    const auto offsets = records();
    // A log without records ends where it begins, behind the version text, which gives (65536 -
    // 16) / 16 = 4095 free units.
    const std::size_t end =
        offsets.empty() ? kEnv + 16 : offsets.back() + 16 * content[offsets.back() + 4];
    return (kFfs - end) / 16;
  }

  /// Every live setting, as the firmware reads them.
  static SettingMap live_settings() {
    SettingMap settings;
    // The map forgets the order and would hold a name given twice only once; tests of the order
    // compare the shell's listing instead.
    for (const EnvSetting& setting : env_read_log().settings)
      settings[setting.name] = setting.value;
    return settings;
  }

  /// The boot loader, then the firmware's start as far as the stores go.
  void start_again() {
    host::run_boot_loader(content, "ORV7750K");
    sys_initenv();
    ffs_init();
    // Cleared just before the check, so that an empty `printed` afterwards means that the check
    // found nothing to mend.
    printed.clear();
    env_check_at_start();
  }

  /// Both readings of the section hold these settings.
  void expect_settings(const SettingMap& expected) {
    // The firmware's settings must match as a whole, so one too many fails as well. The boot
    // loader is asked only for the expected names.
    EXPECT_EQ(live_settings(), expected);
    for (const auto& [name, value] : expected) EXPECT_EQ(loader().get(name), value) << name;
  }

  /// Garbage up to the last unit, so that the next set compacts.
  void fill_with_garbage() {
    // With 4000 characters FILLER takes 5 + 7 + 4001 = 4013 bytes, so 251 units, hence the bound;
    // with one character it takes 14 bytes, a single unit. The letter changes from set to set
    // because storing the value that is already there writes nothing, and the loop would then
    // never end.
    for (char c = 'a'; free_units() >= 251; ++c) sys_setenv("FILLER", std::string(4000, c));
    for (char c = 'a'; free_units() >= 1; c = c == 'z' ? 'a' : c + 1) {
      sys_setenv("FILLER", std::string(1, c));
    }
    // Retiring a record clears a flag bit in place and needs no room, so this works with 0 units
    // free.
    sys_unsetenv("FILLER");
  }

  /// A factory flash with settings and their retired records, and the file system mounted.
  void on_a_used_board(const std::function<void()>& body) {
    std::ranges::copy(host::factory_flash("ORV7750K"), content.begin());
    on_the_board([&] {
      // The second SYSTEM_IP retires the first, and UNSET is left with a retired record only. IPA
      // is stored by its id and the other names here by their text, so both forms of record occur.
      sys_setenv("SYSTEM_IP", "10.0.0.1");
      sys_setenv("PHONE_ID", "2001");
      sys_setenv("SYSTEM_IP", "10.0.0.2");
      sys_setenv("IPA", "10.0.0.9");
      sys_setenv("UNSET", "gone");
      sys_unsetenv("UNSET");
      sys_setenv("PHONE_PASS", "pw");
      printed.clear();
      body();
    });
  }
};

TEST_F(Environment, WritesTheStoredLayoutByteForByte) {
  on_the_board([&] {
    EXPECT_EQ(sys_setenv("IPA", "10.0.0.7"), 0);
    EXPECT_EQ(sys_setenv("ABC", "123456"), 0);
    EXPECT_EQ(sys_setenv("ABC", "1234567"), 0);
    EXPECT_EQ(sys_setenv("SUBNET_MASK", ""), 0);
    EXPECT_EQ(sys_unsetenv("SUBNET_MASK"), 0);
    // Byte 0 is the id, or 0 for a name stored as text; byte 1 holds the flags; byte 4 counts the
    // units. Of the flags, bit 1 is cleared for a name in text and bit 0 for a retired record:
    // 0xFF is a live IPA, 0xFD a live ABC, 0xFC the ABC before it and 0xFE the unset SUBNET_MASK.
    // "123456" just fits one unit (5 + 4 + 7 = 16 bytes), while "1234567" needs a second, whose
    // other 15 bytes stay erased.
    EXPECT_EQ(peek(kEnv, 112), "TIENV0.4\0"s + erased(7) +  //
                                   "\x0B\xFF\xFF\xFF\x01"
                                   "10.0.0.7\0"s +
                                   erased(2) +  //
                                   "\x00\xFC\xFF\xFF\x01"
                                   "ABC\0"
                                   "123456\0"s +  //
                                   "\x00\xFD\xFF\xFF\x02"
                                   "ABC\0"
                                   "1234567\0"s +
                                   erased(15) +  //
                                   "\x14\xFE\xFF\xFF\x01\0"s + erased(26));

    // Setting the value that is already stored must cost no flash operation, neither programming
    // nor an erase.
    const std::uint64_t operations = chip.operations();
    EXPECT_EQ(sys_setenv("IPA", "10.0.0.7"), 0);
    EXPECT_EQ(chip.operations(), operations);
    // None of these may match: the text of a value, a part of a name, a longer name, other case, a
    // retired record, and the empty name.
    for (const char* absent : {"10.0.0.7", "AB", "ABCD", "abc", "SUBNET_MASK", ""}) {
      EXPECT_FALSE(sys_getenv(absent)) << absent;
    }
    EXPECT_EQ(sys_unsetenv("SUBNET_MASK"), -1);
  });
}

// A record of exactly one unit whose value has lost its ending zero: its text is not read on into
// the next record, which begins with a zero byte, so neither the firmware nor the boot loader
// finds the setting.
TEST_F(Environment, DoesNotReadATextOnIntoTheNextRecord) {
  on_the_board([&] {
    EXPECT_EQ(sys_setenv("ABC", "123456"), 0);
    EXPECT_EQ(sys_setenv("X", "y"), 0);
    // The seventeenth byte is the id byte of X's record, 0 because X is stored by name.
    ASSERT_EQ(peek(kEnv + 16, 17),
              "\x00\xFD\xFF\xFF\x01"
              "ABC\0"
              "123456\0\x00"s);
    // Byte 15 was the value's ending zero. A reader that ignored the record's length would stop
    // only at the next record's 0 and give "123456Z".
    content[kEnv + 16 + 15] = 'Z';
    EXPECT_FALSE(sys_getenv("ABC"));
    EXPECT_EQ(loader().get("ABC"), std::nullopt);
    EXPECT_EQ(shell("sh_printenv"), "\nX            \ty\n");
  });
}

TEST_F(Environment, KeepsTheBootLoadersSettingsAndTheOrderThroughACompaction) {
  loader().set("CPUFREQ", "125000000");
  on_the_board([&] {
    // The boot loader may write CPUFREQ, but the firmware's own set and unset are refused with -1,
    // also for SYSFREQ, which is not stored at all.
    EXPECT_EQ(sys_setenv("CPUFREQ", "1"), -1);
    EXPECT_EQ(sys_unsetenv("SYSFREQ"), -1);
    EXPECT_EQ(printed, "Env: CPUFREQ is read-only.Env: SYSFREQ is read-only.");

    sys_setenv("B", "first");
    sys_setenv("A", "second");
    // Each BIG takes 5 + 4 + 4001 = 4010 bytes, or 251 units. Only 16 of them fit into 4095 units,
    // so 26 sets force at least one compaction, which must keep CPUFREQ, B and A in that order.
    for (char c = 'a'; c <= 'z'; ++c) ASSERT_EQ(sys_setenv("BIG", std::string(4000, c)), 0);
    sys_unsetenv("BIG");
    EXPECT_EQ(shell("sh_printenv"),
              "\nCPUFREQ      \t125000000\nB            \tfirst\nA            \tsecond\n");
    EXPECT_TRUE(loader().formatted());
  });
}

// The shell's "echo" lists the names that are stored as ids, or else every setting.
TEST_F(Environment, TheShellsEchoListsThePredefinedNamesOrTheSettings) {
  // This is the order of the listing, not that of the ids: IPA_GATEWAY stands right behind
  // IPA_SVR, though their ids are 19 and 12.
  constexpr const char* kPredefined[] = {
      "CPUFREQ",     "MEMSZ",       "FLASHSZ",       "MODETTY0",   "MODETTY1",    "PROMPT",
      "BOOTCFG",     "HWA_0",       "HWA_1",         "HWA_RNDIS",  "IPA",         "IPA_SVR",
      "IPA_GATEWAY", "SUBNET_MASK", "BLINE_MAC0",    "BLINE_MAC1", "BLINE_RNDIS", "USB_PID",
      "USB_VID",     "USB_EPPOLLI", "BLINE_ESWITCH", "USB_SERIAL", "HWA_HRNDIS",  "MTD0",
      "MTD1",        "REMOTE_USER", "REMOTE_PASS",   "REMOTE_DIR", "SYSFREQ",     "LINK_TIMEOUT",
      "MAC_PORT",    "PATH",        "HOSTNAME",      "TFTPCFG"};
  std::string names = "Pre-defined Variable list:\n\n";
  // Names are padded to 13 columns, the length of the longest, BLINE_ESWITCH, so the count of
  // spaces cannot fall below 0.
  for (const std::string name : kPredefined)
    names += name + std::string(13 - name.size(), ' ') + "\n";
  on_the_board([&] {
    sys_setenv("IPA", "10.0.0.7");
    sys_setenv("A", "first");
    EXPECT_EQ(shell("echo", {{.text = "envlist"}}), names);
    const std::string settings = "\nIPA          \t10.0.0.7\nA            \tfirst\n";
    EXPECT_EQ(shell("echo", {{.text = "other"}}), settings);
    EXPECT_EQ(shell("echo"), settings);
  });
}

TEST_F(Environment, RefusesWhatCannotFitAndKeepsTheOldValue) {
  on_the_board([&] {
    sys_setenv("A", "old");
    // 5 + 2 + 4074 = 4081 bytes are one more than 255 units hold, so this is refused however empty
    // the section is.
    EXPECT_EQ(sys_setenv("A", std::string(4073, 'x')), -2) << "256 units";
    fill_up();
    const std::string full = peek(kEnv, kFfs - kEnv);

    // The 16 fillers take 4080 units and the old A one, so 14 are free, and 15 once the old A is
    // dropped. This value needs 5 + 2 + 234 = 241 bytes, or 16 units, and is refused without a
    // byte changed; one character less makes 240 bytes, exactly 15 units.
    EXPECT_EQ(sys_setenv("A", std::string(233, 'x')), -2);
    EXPECT_THAT(printed, HasSubstr("Error: Out of Environment space\n"));
    EXPECT_TRUE(peek(kEnv, kFfs - kEnv) == full);

    // With its own old record dropped, this one fills the section to its last byte.
    EXPECT_EQ(sys_setenv("A", std::string(232, 'x')), 0);
    EXPECT_EQ(env_text("A").size(), 232);
    EXPECT_EQ(sys_setenv("B", ""), -2);
    // The value's ending zero is the last byte of the section, and the F of the file system's
    // "FFS" comes next.
    EXPECT_EQ(peek(kFfs - 1, 2), "\0F"s) << "and the file system begins behind it";
  });
}

TEST_F(Environment, ReportsAFlashThatFailsAndKeepsTheOldValue) {
  on_the_board([&] {
    sys_setenv("A", "old");
    // From here on the chip's operations fail. Set, unset and compaction all report -2, the same
    // result as for a lack of room, and reading still finds the old record.
    chip.stick();
    EXPECT_EQ(sys_setenv("A", "new"), -2);
    EXPECT_EQ(sys_unsetenv("A"), -2);
    EXPECT_EQ(sys_defragenv(), -2);
    EXPECT_EQ(env_text("A"), "old");
  });
}

TEST_F(Environment, CompactsOnlyWithACopyInTheFileSystem) {
  on_the_board([&] {
    sys_setenv("A", "old");
    // A live file that leaves the file system no room for a copy of the settings.
    ffs_fcb* const file = ffs_fopen("/etc/big", "w");
    const std::vector<std::uint8_t> data(kEnd - kFfs - 69 - 15 - 3 - 2 - 16, 'b');
    ffs_fwrite(data, data.size(), file);
    ASSERT_EQ(ffs_fclose(file), 0);
    // Taken up to `kEnd`, so that the comparisons below cover the file system as well: a refused
    // compaction may change neither the settings nor the files.
    const std::string before = peek(kEnv, kEnd - kEnv);

    printed.clear();
    EXPECT_EQ(sys_defragenv(), -2);
    EXPECT_THAT(printed,
                HasSubstr("Env: no copy of the settings could be kept in /etc/envcopy; the "
                          "section is not compacted\n"));
    EXPECT_TRUE(peek(kEnv, kEnd - kEnv) == before);
    EXPECT_EQ(env_text("A"), "old");

    // Nor without a file system in which the copy could be opened.
    shell("ffs_RemoveSlotMount", {{0}});
    printed.clear();
    EXPECT_EQ(sys_defragenv(), -2);
    EXPECT_THAT(printed, HasSubstr("Env: no copy of the settings could be kept in /etc/envcopy"));
    EXPECT_TRUE(peek(kEnv, kEnd - kEnv) == before);
    // Mounts the file system again, without which the file could not be removed and the copy could
    // not be kept.
    ffs_init();

    ASSERT_EQ(ffs_remove("/etc/big"), 0);
    EXPECT_EQ(sys_defragenv(), 0) << "the file system is compacted to make room";
    EXPECT_EQ(env_text("A"), "old");
  });
}

TEST_F(Environment, DropsADamagedCopyOfTheSettingsAndKeepsTheSection) {
  on_the_board([&] {
    sys_setenv("A", "old");
    sys_setenv("A", "new");
    const std::string before = peek(kEnv, kFfs - kEnv);
    // As a compaction leaves the flash just before it erases the section.
    {
      const FlashLock lock;
      std::vector<EnvSetting> settings = env_read_log().settings;
      // The copy differs from the section on purpose: were the damaged copy written back all the
      // same, A would read "other" instead of "new".
      settings.front().value = "other";
      ASSERT_TRUE(env_copy_save(settings));
    }
    const std::size_t name = peek(kFfs, kEnd - kFfs).find("envcopy");
    ASSERT_NE(name, std::string::npos);
    // One flipped bit behind the file's name in the raw flash is enough for the copy to count as
    // damaged.
    content[kFfs + name + 7 + 2] ^= 0x01;

    start_again();
    EXPECT_EQ(printed, "Env: removed a damaged copy of the settings from /etc/envcopy\n");
    EXPECT_TRUE(peek(kEnv, kFfs - kEnv) == before);
    EXPECT_EQ(env_text("A"), "new");
    // The first start removed the copy, so a second one has nothing to report.
    start_again();
    EXPECT_EQ(printed, "");
  });
}

TEST_F(Environment, HoldsTheOldValueOrTheNewWhereverThePowerIsCut) {
  on_the_board([&] {
    sys_setenv("IPA", "10.0.0.7");
    sys_setenv("PHONE_ID", "old");
    sys_setenv("LAST", "kept");
    // With its 45 characters the record takes 5 + 9 + 46 = 60 bytes, so 4 units, which gives the
    // cuts many places to fall.
    const std::string fresh = "a value of several units, to be torn anywhere";

    const auto check = [&] {
      const std::string value = env_text("PHONE_ID").c_str();
      EXPECT_THAT(value, AnyOf("old", fresh));
      // Whichever value survived the cut, both readers must agree on it.
      EXPECT_EQ(loader().get("PHONE_ID"), value);
      const auto nothing_changed = [&] {
        EXPECT_EQ(env_text("PHONE_ID"), value.c_str());
        EXPECT_EQ(env_text("IPA"), "10.0.0.7");
        EXPECT_EQ(env_text("LAST"), "kept");
      };
      // The next set cleans up, and a second cut in that does no harm either.
      cut_power_in([] { sys_setenv("N", "1"); }, nothing_changed);
      nothing_changed();
      EXPECT_EQ(env_text("N"), "1");
      // Exactly one live PHONE_ID may remain, with only erased flash behind the log. `survey` can
      // count it because PHONE_ID has no id and is stored by name.
      EXPECT_EQ(survey("PHONE_ID"), std::pair(1, true));
    };
    // The count of cuts shows that the set was really torn in many places; without it the test
    // could pass after hardly any.
    EXPECT_GT(cut_power_in([&] { sys_setenv("PHONE_ID", fresh); }, check), 50);
    EXPECT_EQ(env_text("PHONE_ID"), fresh.c_str());
  });
}

// What a cut leaves of the record that would fill the section, once its length is whole, is
// tidied away like any other, without a rewrite.
TEST_F(Environment, ATornRecordAtTheEndOfTheSectionIsNoDamage) {
  on_the_board([&] {
    fill_up();
    ASSERT_EQ(sys_setenv("G", std::string(200, 'g')), 0) << "13 units, leaving two";
    const SettingMap before = live_settings();
    // 5 + 5 + 22 = 32 bytes, exactly the two units that are left.
    const std::string value(21, 'v');
    const auto check = [&] {
      SettingMap expected = before;
      // A cut may come after the record is whole, so LAST may be there with its full value or
      // missing, but nothing in between.
      if (const auto stored = loader().get("LAST")) {
        EXPECT_EQ(*stored, value);
        expected["LAST"] = value;
      }
      expected.erase("F10");
      // Looks at the length byte of the torn record, which begins two units before the end. Only
      // once it reads 2 must the unset pass without an "Env:" message; before that a message is
      // allowed.
      const bool whole_length = content[kFfs - 2 * 16 + 4] == 2;
      printed.clear();
      EXPECT_EQ(sys_unsetenv("F10"), 0);
      EXPECT_TRUE(!whole_length || printed.find("Env:") == std::string::npos) << printed;
      start_again();
      EXPECT_EQ(printed, "");
      EXPECT_EQ(live_settings(), expected);
    };
    EXPECT_GT(cut_power_in([&] { sys_setenv("LAST", value); }, check), 10);
  });
}

TEST_F(Environment, NeverTurnsAHalfProgrammedIdIntoAnotherName) {
  // Programming clears bits one by one, so a torn 11 (binary 01011) may still have bits set that
  // it should not: 15 (01111), 27 (11011) or 31 (11111), which are the ids of the three names
  // checked below.
  on_the_board([&] {
    // The id of IPA, 11, has bits in common with those of BLINE_RNDIS, REMOTE_PASS and MAC_PORT.
    sys_setenv("IPA", "10.0.0.0");
    sys_setenv("LAST", "kept");
    // Each round has its operations drawn afresh, and a torn id is one draw in a dozen or so.
    for (int round = 1; round <= 50 && !HasFailure(); ++round) {
      const std::string old = "10.0.0." + std::to_string(round - 1);
      const std::string fresh = "10.0.0." + std::to_string(round);
      cut_power_in([&] { sys_setenv("IPA", fresh); },
                   [&] {
                     const SettingMap settings = live_settings();
                     EXPECT_THAT(settings, AnyOf(SettingMap{{"IPA", old}, {"LAST", "kept"}},
                                                 SettingMap{{"IPA", fresh}, {"LAST", "kept"}}));
                     for (const char* other : {"BLINE_RNDIS", "REMOTE_PASS", "MAC_PORT"}) {
                       EXPECT_FALSE(loader().get(other)) << other;
                     }
                   });
      ASSERT_EQ(sys_setenv("IPA", fresh), 0);
    }
  });
}

TEST_F(Environment, DoesNotBringBackTheValueOfAnUnfinishedSetAfterAnUnset) {
  on_the_board([&] {
    sys_setenv("IPA", "old");
    // A cut between writing the new record and retiring the old one leaves two of them for IPA.
    // The unset must retire both, or the other value would show up again.
    cut_power_in([] { sys_setenv("IPA", "new"); },
                 [] {
                   EXPECT_EQ(sys_unsetenv("IPA"), 0);
                   EXPECT_FALSE(sys_getenv("IPA"));
                 });
  });
}

TEST_F(Environment, GetsItsFactorySettingsBackAfterAPowerCutInACompaction) {
  std::ranges::copy(host::factory_flash("ORV7750K"), content.begin());
  const std::string dsp_size = loader().get("DSP_SIZE").value();
  on_the_board([&] {
    const auto check = [&] {
      // Only the boot loader runs here, not the firmware's check at the start, so the factory
      // settings must be back before the firmware has mended anything.
      host::run_boot_loader(content, "ORV7750K");
      EXPECT_EQ(env_text("DSP_SIZE"), dsp_size.c_str());
      EXPECT_EQ(env_text("IMAGE_INDEX"), "1");
      EXPECT_EQ(sys_setenv("A", "1"), 0);
    };
    EXPECT_GT(cut_power_in([] { sys_defragenv(); }, check), 300);
  });
}

TEST_F(Environment, KeepsEverySettingWhereverThePowerIsCutInACompaction) {
  on_a_used_board([&] {
    fill_with_garbage();
    SettingMap before = live_settings();
    // Makes sure that the factory's own settings are among those that have to survive, not only
    // the ones set by the test.
    ASSERT_TRUE(before.contains("HWA_0"));
    ASSERT_TRUE(before.contains("IMAGE_INDEX"));

    const auto check = [&] {
      start_again();
      SettingMap after = before;
      // The setting being written may come out old or new. All the others must be as before, so
      // only this one is taken over into the expectation.
      const std::string phone_id = live_settings()["PHONE_ID"];
      EXPECT_THAT(phone_id, AnyOf("2001", "2002"));
      after["PHONE_ID"] = phone_id;
      expect_settings(after);
      // The next start has nothing left to mend.
      start_again();
      EXPECT_EQ(printed, "");
      EXPECT_EQ(sys_setenv("N", "1"), 0);
    };
    // No unit is free, so this one set has to keep a copy, erase the section and write it anew,
    // and a cut is tried throughout all of that.
    EXPECT_GT(cut_power_in([] { sys_setenv("PHONE_ID", "2002"); }, check), 900);
    EXPECT_EQ(env_text("PHONE_ID"), "2002");
  });
}

TEST_F(Environment, WritesTheCopyBackWhereverThePowerIsCutAgainInThat) {
  on_a_used_board([&] {
    fill_with_garbage();
    SettingMap expected = live_settings();
    // The new value is expected although the set was cut: once the section is erased, the settings
    // come back from the copy, which was made with the new value already in it.
    expected["PHONE_ID"] = "2002";
    // The first cut of the set that leaves the section without its version text.
    const std::string before = peek(kEnv, kEnd - kEnv);
    // Tries a later cut each time, from the same flash, until the boot loader no longer finds the
    // version text, which means that the erase has begun. The snapshot runs to `kEnd` because the
    // set writes its copy into the file system, and that too must be undone between the tries.
    for (int operations = 1; loader().formatted(); ++operations) {
      ASSERT_LT(operations, 10'000) << "the set never erased the section";
      poke(kEnv, before);
      chip.cut_power_after(operations, [] {});
      sys_setenv("PHONE_ID", "2002");
      chip.reset();
    }

    // A start that is not cut has to finish what the cut one began, whether that was writing
    // settings back or removing the copy.
    const auto again = [&] {
      start_again();
      expect_settings(expected);
    };
    EXPECT_GT(cut_power_in([&] { start_again(); }, again), 100);
    again();
    EXPECT_EQ(printed, "");
  });
}

TEST_F(Environment, LosesNoSettingToADamagedLengthByte) {
  on_a_used_board([&] {
    // A value whose second unit begins like a record of two units, which its bytes do not fill.
    sys_setenv("V", std::string(9, 'p') + "h\xFD\xFF\xFF\x02" + std::string(40, 'q'));
    const SettingMap before = live_settings();
    const std::string intact = peek(kEnv, kEnd - kEnv);
    const auto offsets = records();
    ASSERT_GT(offsets.size(), 20);
    // Retired records are damaged in turn as well: guessing their length wrongly could hide the
    // records behind them or bring an old value back.
    for (const std::size_t at : offsets) {
      // Zero, past the end of the log, and short of the record's own last unit.
      std::vector<std::uint8_t> damaged = {0, 0xFF};
      const auto units = static_cast<std::uint8_t>(intact[at - kEnv + 4]);
      // A record of one unit is left out here, as one less would be the 0 that is already tried.
      if (units > 1) damaged.push_back(units - 1);
      for (const std::uint8_t length : damaged) {
        SCOPED_TRACE("length " + std::to_string(length) + " in the record at offset " +
                     std::to_string(at - kEnv));
        // Puts settings and files back as they were, so that each length is tried as the only
        // damage.
        poke(kEnv, intact);
        content[at + 4] = length;
        start_again();
        char first[64];
        std::snprintf(first, sizeof first,
                      "Env: 1 damaged record(s), the first at offset 0x%04zx, ", at - kEnv);
        EXPECT_THAT(printed, StartsWith(first));
        // The report must be the only message, with no second complaint behind it.
        EXPECT_EQ(printed.find("Env:", 1), std::string::npos) << printed;
        expect_settings(before);

        // The repair has to last: the next start finds no damage, and the section still takes a
        // new setting that the boot loader can read.
        start_again();
        EXPECT_EQ(printed, "");
        EXPECT_EQ(sys_setenv("N", "1"), 0);
        EXPECT_EQ(loader().get("N"), "1");
      }
    }
  });
}

// Behind the last record of a full section no record begins, only the file system.
TEST_F(Environment, LosesNoSettingToADamagedLengthByteOfTheRecordThatFillsTheSection) {
  on_the_board([&] {
    fill_up();
    // 5 + 5 + 230 = 240 bytes, the 15 units that `fill_up` leaves.
    const std::string value(229, 'v');
    ASSERT_EQ(sys_setenv("LAST", value), 0) << "15 units, up to the last byte";
    const SettingMap before = live_settings();
    const std::size_t at = records().back();
    ASSERT_EQ(at, kFfs - 15 * 16);
    const std::string intact = peek(kEnv, kEnd - kEnv);
    // 14 is one unit short of the true 15, and 0xFF reaches far into the file system. The reported
    // offset 0xff10 is 0x10000 less 15 units of 16 bytes.
    for (const std::uint8_t length : {0, 14, 0xFF}) {
      SCOPED_TRACE("length " + std::to_string(length));
      poke(kEnv, intact);
      content[at + 4] = length;
      start_again();
      EXPECT_THAT(printed, StartsWith("Env: 1 damaged record(s), the first at offset 0xff10, 1 of "
                                      "them read whole; "));
      expect_settings(before);
    }
  });
}

TEST_F(Environment, AgreesWithAPlainMapThroughRandomChanges) {
  on_the_board([&] {
    // Some are stored by id and some by name, and several begin alike (A and AB, IPA and IPA_), so
    // that a match on only a part of a name would show.
    const std::vector<std::string> names = {"IPA", "HWA_0", "TFTPCFG", "A", "AB", "IPA_", "DNS1"};
    std::map<std::string, std::string> expected;
    std::mt19937 random(7);
    int compactions = 0;
    for (int change = 0; change < 2500 && !HasFailure(); ++change) {
      const std::string& name = names[random() % names.size()];
      const host::Time began = host::now();
      if (random() % 4 == 0) {
        EXPECT_EQ(sys_unsetenv(name), expected.erase(name) == 1 ? 0 : -1);
      } else {
        // The length runs from 0 to 255 and the character from 1 to 255; a character of 0 would
        // end the text early.
        expected[name] = std::string(random() % 256, static_cast<char>(1 + random() % 255));
        // Now and then it is the boot loader that writes.
        if (random() % 10 == 0) loader().set(name, expected[name]);
        EXPECT_EQ(sys_setenv(name, expected[name]), 0);
      }
      // Tells a compaction by its time: a change that took longer than one flash erase must have
      // erased.
      if (host::now() - began > host::NorFlash::kEraseTime) ++compactions;

      const std::string& probe = names[random() % names.size()];
      const auto wanted = expected.contains(probe) ? std::optional(expected[probe]) : std::nullopt;
      const auto value = sys_getenv(probe);
      EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, wanted) << change;
      EXPECT_EQ(loader().get(probe), wanted) << change;
    }
    EXPECT_GE(compactions, 3);
  });
}

TEST_F(Environment, WorksOnInASectionOfRubbish) {
  on_the_board([&] {
    std::mt19937 random(11);
    for (int round = 0; round < 40 && !HasFailure(); ++round) {
      poke(kEnv + 16, erased(kFfs - kEnv - 16));
      sys_setenv("FIRST", "kept");
      // Some rounds damage one record, and some all the rest of the section.
      const std::size_t end = round % 2 == 0 ? kEnv + 48 : kFfs;
      // Round 0 writes only zeros, and the range widens by 13 with each round until, from round 20
      // on, all byte values can occur. Writing to `content` goes past the chip, so bits can also
      // change from 0 to 1.
      for (std::size_t at = kEnv + 32; at < end; ++at) content[at] = random() % (1 + round * 13);

      // The listing itself does not matter; it only has to come to an end on rubbish.
      shell("sh_printenv");
      EXPECT_EQ(loader().get("FIRST"), "kept");
      EXPECT_EQ(sys_setenv("A", "1"), 0) << round;
      EXPECT_EQ(env_text("A"), "1");
      EXPECT_EQ(env_text("FIRST"), "kept");
      EXPECT_TRUE(holds_only_files()) << round;
    }
  });
}

TEST_F(Environment, PrintsNoSecret) {
  on_the_board([&] {
    // Nothing is stored yet, so this is the value that the firmware falls back to; the one set
    // below takes its place.
    EXPECT_EQ(env_secret(Secret::SRTP_WRAP_KEY), "PRQk7");
    for (const char* name : {"SRTP_WRAP_KEY", "SHELL_USER", "SNMP_RW_COMMUNITY", "IPSEC_PSK",
                             "PHONE_PASS_3", "ADSL_PASS", "HOTDESK_PW", "8021X_PWD"}) {
      sys_setenv(name, "hush");
      shell("sys_getenv", {{.text = name}});
      EXPECT_EQ(result.text, "********");
    }
    // Here the secret is only a part of the value: what follows "pw=" is hidden, and the rest of
    // the line stays readable.
    sys_setenv("BLINE_MAC0", "cpmac(0,0) u=me pw=hush tn=desk");
    EXPECT_EQ(env_secret(Secret::SRTP_WRAP_KEY), "hush");

    EXPECT_THAT(shell("sh_printenv"), Not(HasSubstr("hush")));
    // Numbers count from 0, so behind the eight names set above BLINE_MAC0 is number 8.
    shell("get_envstring", {{8}});
    EXPECT_EQ(result.text, "BLINE_MAC0   \tcpmac(0,0) u=me pw=******** tn=desk\n");
  });
}

TEST_F(Environment, GetEnvstringGivesTheLineOfEachSettingInOrderAndNothingPastTheLast) {
  on_the_board([&] {
    sys_setenv("SECOND_NAME", "2");
    sys_setenv("THIRD", "three");
    std::string lines;
    for (std::int64_t number = 0;; ++number) {
      shell("get_envstring", {{number}});
      // A number past the last setting gives no text at all, which is what ends the loop.
      if (!result.text) break;
      lines += *result.text;
    }
    EXPECT_EQ('\n' + lines, shell("sh_printenv"));
    EXPECT_EQ(lines, "SECOND_NAME  \t2\nTHIRD        \tthree\n");
  });
}

TEST_F(Environment, ASetThatThePowerCutsShortIsNeverReportedAsStored) {
  on_the_board([&] {
    sys_setenv("IPA", "10.0.0.7");
    for (const char* name : {"NAMED_HERE", "PHONE_ID"}) {
      SCOPED_TRACE(name);
      std::vector<int> results;
      const int cuts = cut_power_in([&] { results.push_back(sys_setenv(name, "new")); }, [] {});
      EXPECT_GE(cuts, 3);
      // One result comes from each run: one for each cut, and one for the last run, which went
      // through.
      ASSERT_EQ(results.size(), cuts + 1U);
      EXPECT_EQ(results.back(), 0) << "the power was not cut in the last";
      results.pop_back();
      EXPECT_THAT(results, testing::Each(-2));
    }
  });
}

TEST_F(Environment, FormattingLeavesTheVersionTextAloneAndEnvInitFormatsOnlyWhenItIsMissing) {
  on_the_board([&] {
    const std::string formatted = "TIENV0.4"s + '\0' + erased(kFfs - kEnv - 9);
    sys_setenv("A", "old");
    shell("EnvInit");
    EXPECT_EQ(result.number, 1);
    EXPECT_EQ(env_text("A"), "old") << "a formatted section is kept";

    for (const char* routine : {"FormatEnvBlock", "FormatEnv"}) {
      sys_setenv("A", "old");
      shell(routine);
      // These routines give 1 for success and 0 for failure, unlike `sys_setenv`, whose 0 is
      // success.
      EXPECT_EQ(result.number, 1) << routine;
      EXPECT_TRUE(peek(kEnv, kFfs - kEnv) == formatted) << routine;
      EXPECT_TRUE(loader().formatted() && !loader().get("A")) << routine;
    }

    sys_setenv("A", "old");
    // Turns the version text into "TIENV0.3", which counts as missing, so that `EnvInit` formats.
    poke(kEnv + 7, "3");
    shell("EnvInit");
    EXPECT_EQ(result.number, 1);
    EXPECT_TRUE(peek(kEnv, kFfs - kEnv) == formatted);

    chip.stick();
    shell("FormatEnvBlock");
    EXPECT_EQ(result.number, 0);
    // Needed again because `EnvInit` would leave a formatted section alone and report 1; `poke`
    // changes the bytes even while the chip is stuck.
    poke(kEnv + 7, "3");
    shell("EnvInit");
    EXPECT_EQ(result.number, 0);
  });
}

// The copy's file: each name and value ended by a zero byte, then the CRC-32 of those bytes
// (reflected, polynomial 0x04C11DB7, inverted at both ends), most significant byte first.
TEST_F(Environment, ACopyOfTheSettingsIsTheirTextsAndTheirCrc32) {
  const std::string texts =
      "A\0"
      "1\0"
      "BC\0"
      "23\0"
      "E\0"
      "\0"s;
  const std::string file = texts + "\x08\x9F\x5F\x24";
  const auto stored = [] {
    ffs_fcb* const copy = ffs_fopen("/etc/envcopy", "r");
    std::vector<std::uint8_t> bytes(64);
    // Without a file the result is an empty text, which differs even from the copy of no settings
    // with its four bytes.
    bytes.resize(copy == nullptr ? 0 : ffs_fread2(bytes, copy));
    if (copy != nullptr) ffs_fclose(copy);
    return std::string(base::as_text(bytes));
  };
  const auto store = [](std::string_view bytes) {
    ffs_remove("/etc/envcopy");
    ffs_fcb* const copy = ffs_fopen("/etc/envcopy", "w");
    ffs_fwrite(base::as_bytes(bytes), 1, copy);
    ffs_fclose(copy);
  };
  on_the_board([&] {
    const std::vector<EnvSetting> settings = {{"A", "1"}, {"BC", "23"}, {"E", ""}};
    ASSERT_TRUE(env_copy_save(settings));
    EXPECT_EQ(stored(), file);

    // With their CRC, but a name that is empty, and a value without its end.
    store("\0x\0\x18\xA7\x2A\xEC"s);
    EXPECT_FALSE(env_copy_load().settings);
    store("A\0x\xD0\xC7\xC7\xEB"s);
    EXPECT_FALSE(env_copy_load().settings);

    store(file);
    const EnvCopy loaded = env_copy_load();
    ASSERT_TRUE(loaded.settings);
    ASSERT_EQ(loaded.settings->size(), 3U);
    EXPECT_EQ(loaded.settings->at(1).name, "BC");
    EXPECT_EQ(loaded.settings->at(1).value, "23");
    EXPECT_EQ(loaded.settings->back().name, "E");
    EXPECT_EQ(loaded.settings->back().value, "");
    // Goes over the CRC's own four bytes too, so a flipped bit there also makes the copy count as
    // damaged.
    for (std::size_t at = 0; at < file.size(); ++at) {
      std::string damaged = file;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x80);
      store(damaged);
      const EnvCopy broken = env_copy_load();
      EXPECT_FALSE(broken.settings) << at;
      EXPECT_TRUE(broken.damaged) << at;
    }
    // Three bytes are too few even for the CRC.
    store(file.substr(0, 3));
    EXPECT_FALSE(env_copy_load().settings);

    // A copy of no settings is the CRC of nothing, which is 0.
    ASSERT_TRUE(env_copy_save({}));
    EXPECT_EQ(stored(), "\0\0\0\0"s);
    const EnvCopy none = env_copy_load();
    // A copy without settings is a valid one: the list is there but empty, unlike the missing list
    // of a damaged copy.
    ASSERT_TRUE(none.settings);
    EXPECT_TRUE(none.settings->empty());
  });
}

TEST_F(Environment, AtTheStartACopyThatTheSectionHoldsIsOnlyRemovedAndAnotherIsWrittenBack) {
  on_the_board([&] {
    sys_setenv("A", "1");
    sys_setenv("B", "2");
    const std::vector<EnvSetting> held = env_read_log().settings;
    ASSERT_TRUE(env_copy_save(held));
    printed.clear();
    env_check_at_start();
    EXPECT_EQ(printed, "") << "the rewrite had ended";
    EXPECT_FALSE(env_copy_load().settings);

    // Both rounds start from the settings first held: one gives B the value "C", the other renames
    // B to C with its value "2". In the second round B must be gone, so the copy replaces the
    // section's settings and is not merged into them.
    for (const bool renamed : {false, true}) {
      std::vector<EnvSetting> kept = held;
      (renamed ? kept.back().name : kept.back().value) = "C";
      ASSERT_TRUE(env_copy_save(kept));
      printed.clear();
      env_check_at_start();
      EXPECT_THAT(printed,
                  HasSubstr("Env: a rewrite of the section was cut short; writing back the "
                            "2 settings kept in "))
          << renamed;
      EXPECT_FALSE(env_copy_load().settings);
      EXPECT_EQ(live_settings(), renamed ? SettingMap({{"A", "1"}, {"C", "2"}})
                                         : SettingMap({{"A", "1"}, {"B", "C"}}));
    }
  });
}

TEST_F(Environment, ADamagedCopyAndADamagedRecordAreBothRepairedAtTheSameStart) {
  on_the_board([&] {
    sys_setenv("A", "old");
    sys_setenv("B", "kept");
    {
      const FlashLock lock;
      ASSERT_TRUE(env_copy_save(env_read_log().settings));
    }
    const std::size_t name = peek(kFfs, kEnd - kFfs).find("envcopy");
    ASSERT_NE(name, std::string::npos);
    content[kFfs + name + 7 + 2] ^= 0x01;
    // A length of 0 in the first record hides all that follow from a plain walk, so B depends on
    // the repair as much as A does.
    content[records().front() + 4] = 0;

    start_again();
    EXPECT_THAT(printed, StartsWith("Env: removed a damaged copy of the settings from "
                                    "/etc/envcopy\nEnv: 1 damaged record(s), the first at "));
    expect_settings({{"A", "old"}, {"B", "kept"}});
    start_again();
    EXPECT_EQ(printed, "");
  });
}

TEST_F(Environment, TheShellSetsTheOwnMacAddressInItsSetting) {
  on_the_board([&] {
    shell("hwu_set_mac_address", {{.text = "02:00:00:00:00:22"}});
    EXPECT_EQ(result.number, 0);
    EXPECT_EQ(loader().get("HWA_0"), "02:00:00:00:00:22");
    chip.stick();
    shell("hwu_set_mac_address", {{.text = "02:00:00:00:00:33"}});
    EXPECT_EQ(result.number, -2) << "the store's result";
    EXPECT_EQ(env_text("HWA_0"), "02:00:00:00:00:22");
  });
}

TEST(EnvironmentIds, EachPredefinedNameHasItsStoredIdAndOnlyThose) {
  const std::pair<int, const char*> ids[] = {
      {1, "CPUFREQ"},        {2, "MEMSZ"},         {3, "FLASHSZ"},      {4, "MODETTY0"},
      {5, "MODETTY1"},       {6, "PROMPT"},        {7, "BOOTCFG"},      {8, "HWA_0"},
      {9, "HWA_1"},          {10, "HWA_RNDIS"},    {11, "IPA"},         {12, "IPA_SVR"},
      {13, "BLINE_MAC0"},    {14, "BLINE_MAC1"},   {15, "BLINE_RNDIS"}, {16, "USB_PID"},
      {17, "USB_VID"},       {18, "USB_EPPOLLI"},  {19, "IPA_GATEWAY"}, {20, "SUBNET_MASK"},
      {21, "BLINE_ESWITCH"}, {22, "USB_SERIAL"},   {23, "HWA_HRNDIS"},  {24, "MTD0"},
      {25, "MTD1"},          {26, "REMOTE_USER"},  {27, "REMOTE_PASS"}, {28, "REMOTE_DIR"},
      {29, "SYSFREQ"},       {30, "LINK_TIMEOUT"}, {31, "MAC_PORT"},    {32, "PATH"},
      {33, "HOSTNAME"},      {34, "TFTPCFG"},
  };
  // The id is what a record in flash holds in place of the name, so a changed number would make
  // settings already stored read under another name.
  for (const auto& [id, name] : ids) {
    EXPECT_EQ(tests::call_number("IsPreDefinedVar", {{.text = name}}), id) << name;
    const auto named = tests::call_routine("GetPreDefinedVarName", {{id}});
    EXPECT_EQ(named ? named->text : std::nullopt, name) << id;
  }
  for (const char* other : {"ipa", "IPA_", "A", ""}) {
    EXPECT_EQ(tests::call_number("IsPreDefinedVar", {{.text = other}}), 0) << other;
  }
  // The numbers just outside 1 to 34, and a negative one, have no name.
  for (const int id : {0, 35, -1}) {
    EXPECT_EQ(tests::call_routine("GetPreDefinedVarName", {{id}})->text, std::nullopt) << id;
  }
}

}  // namespace
}  // namespace tests
