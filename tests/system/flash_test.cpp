// The flash file, and what a whole telephone makes of power cuts and damage in it.
#include "tests/support/registered.h"
#include "tests/support/upgrade_files.h"

namespace tests {
namespace {

using testing::AnyOf;
using testing::HasSubstr;

// Runs whole telephones on flash files and checks how they take a file they cannot use, power lost
// partway through a write, and random bytes behind the stored data. The power cut tests arm
// cut_power_after, type a shell command, and read a new entry in the reset history as the sign
// that the cut struck. After a cut, restarts() must see the boot message before the shell is used
// again.
constexpr FlashRange kEnvironment{0x3D'0000, 0x1'0000};

class FlashFile : public WithCallServer {
 protected:
  /// What the program says when it will not start.
  std::string refusal(const lab::TelephoneSetup& setup) {
    try {
      start(setup);
      return "";
    } catch (const std::runtime_error& error) {
      return error.what();
    }
  }

  // Clears the console first, so that the boot message of an earlier start cannot pass for the new
  // one.
  bool restarts(lab::Telephone& phone) {
    phone.history().console.clear();
    return comes_to_print(phone, "[BOOTMSG] UPLD:");
  }
};

TEST_F(FlashFile, IsItsOwnersAloneAndRefusedWhenInUseOrOfAnotherSize) {
  using std::filesystem::perms;
  lab::Telephone& phone = start(extension(201));
  EXPECT_EQ(std::filesystem::status(phone.flash_file()).permissions(),
            perms::owner_read | perms::owner_write);
  phone.power_cycle();
  lab.run(1s);
  EXPECT_THAT(refusal({.flash = phone.flash_file()}), HasSubstr("in use"));

  const std::filesystem::path other = lab.folder() / "notes.txt";
  std::ofstream(other) << "not a flash";
  EXPECT_THAT(refusal({.settings = {{"A", "1"}}, .flash = other}), HasSubstr("size"));
  EXPECT_EQ(file_content(other), "not a flash");
}

TEST_F(FlashFile, ASetThatThePowerCutsShortLeavesTheOldValueOrTheNew) {
  lab::Telephone& phone = start_registered(201, {.settings = {{"DNS2", "old"}}});
  const std::string others = phone.shell("sh_printenv");

  unsigned cut = 0;
  // Each pass cuts one step later and expects one more reset. The pass whose set finishes before
  // its cut adds none, and ends the loop.
  for (std::size_t resets = 0; phone.history().resets.size() == resets; ++resets) {
    SCOPED_TRACE(++cut);
    phone.shell(R"(sys_setenv "DNS2", "old")");
    phone.cut_power_after(cut);
    phone.shell(R"(sys_setenv "DNS2", "new")");
    if (phone.history().resets.size() == resets) break;
    ASSERT_TRUE(restarts(phone));
    EXPECT_THAT(phone.setting("DNS2"), AnyOf("old", "new"));
  }
  // The last pass is counted although nothing was cut in it, so 13 means twelve real cuts.
  EXPECT_GT(cut, 12);

  const std::string after = phone.shell("sh_printenv");
  for (std::string_view lines = others; !lines.empty();) {
    const std::string line(base::take_field(lines, '\n'));
    if (!line.starts_with("DNS2")) {
      EXPECT_THAT(after, HasSubstr(line));
    }
  }
}

TEST_F(FlashFile, TheTelephoneStartsAfterAPowerCutInACompaction) {
  lab::Telephone& phone = start_registered(201);
  for (const char* compaction : {"sys_defragenv", "appConfigStore"}) {
    for (const unsigned cut : {1, 40}) {
      phone.shell("appConfigStore");
      phone.cut_power_after(cut);
      phone.shell(compaction);
      ASSERT_TRUE(restarts(phone)) << compaction << " " << cut;
      EXPECT_THAT(phone.shell("appConfigStore"), HasSubstr("value = 1 "));
    }
  }
  // Two commands with two cuts each: every cut must have struck.
  EXPECT_EQ(phone.history().resets.size(), 4);
}

TEST_F(FlashFile, TheTelephoneStartsWithRubbishBehindBothHeaders) {
  lab::Telephone& phone = start_registered(201);
  phone.switch_off();
  {
    std::fstream file(phone.flash_file(), std::ios::in | std::ios::out | std::ios::binary);
    // The first 32 bytes of 0xFF in a row mark where the used part ends.
    const std::size_t used = flash_of(phone, kEnvironment).find(std::string(32, '\xFF'));
    file.seekp(kEnvironment.offset + used) << random_code(kEnvironment.size - used);
    // 0x3E'0000 is where kEnvironment ends (0x3D'0000 + 0x1'0000). The first 8 bytes there are
    // kept.
    file.seekp(0x3E'0000 + 8) << random_code(0x2'0000 - 8);
  }
  // Otherwise a report from before the restart would end the wait below at once.
  server.forget_reports();
  lab::Telephone& again = start({.flash = phone.flash_file()});
  ASSERT_TRUE(lab.run_until([&] { return !server.reports().empty(); }, 30s));
  EXPECT_THAT(again.shell("appConfigStore"), HasSubstr("value = 1 "));
}

}  // namespace
}  // namespace tests
