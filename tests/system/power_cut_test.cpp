// Whole telephones with the power cut inside each flash operation of a change in turn.
//
// Every sweep starts each cut from the same flash, so that cut N always falls in the same
// operation, and replays alone by its number. ./check cuts at a stride; ORV_POWER_CUTS=all cuts at
// every one.
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "lab/tftp_server.h"
#include "tests/support/power_cuts.h"
#include "tests/support/registered.h"
#include "tests/support/upgrade_files.h"

namespace tests {
namespace {

using testing::AnyOf;
using testing::HasSubstr;

constexpr FlashRange kEnvironment{0x3D'0000, 0x1'0000};
constexpr FlashRange kFileSystem{0x3E'0000, 0x2'0000};
constexpr std::size_t kRecordSize = 31284;
/// How many cuts a sweep makes in ./check, spread evenly over it.
constexpr std::uint64_t kCutsInCheck = 60;

using Settings = std::map<std::string, std::string, std::less<>>;

/// A name, padded, a tab and the value on each line, as `sh_printenv` lists them.
Settings settings_in(std::string_view listing) {
  Settings settings;
  while (!listing.empty()) {
    std::string_view line = base::take_field(listing, '\n');
    if (line.find('\t') == std::string_view::npos) continue;
    const std::string_view name = base::trim(base::take_field(line, '\t'));
    settings.emplace(name, line);
  }
  return settings;
}

std::uint32_t little(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t byte = width; byte-- > 0;) {
    value = value << 8U | static_cast<std::uint8_t>(bytes[at + byte]);
  }
  return value;
}

struct Entry {
  std::uint32_t parent;
  std::uint32_t mode;
  std::string_view name;
  std::string_view data;
};

/// The valid entries of a file system image, read from the format as a tool beside the telephone
/// would, up to the first that does not fit.
std::vector<Entry> valid_entries(std::string_view image) {
  constexpr std::size_t kHeader = 8;
  constexpr std::size_t kEntryHeader = 15;
  constexpr std::uint32_t kValid = 0x8000;
  constexpr std::uint32_t kOnBlockBoundary = 0x4000;
  constexpr std::size_t kBlock = 0x1'0000;
  constexpr std::uint32_t kEnd = 0xFFFF;
  std::vector<Entry> entries;
  if (!image.starts_with(std::string_view("FFS\0", 4))) return entries;
  for (std::size_t at = kHeader; at + kEntryHeader <= image.size();) {
    const std::uint32_t parent = little(image, at, 2);
    const std::uint32_t mode = little(image, at + 2, 2);
    const std::size_t name_length = little(image, at + 10, 1);
    const std::size_t data_length = little(image, at + 11, 3);
    const std::size_t data_at = at + kEntryHeader + name_length;
    if (parent == kEnd || data_at + data_length > image.size()) break;
    // The gap before the block boundary is counted in the data.
    const std::size_t gap =
        (mode & kOnBlockBoundary) != 0 ? (kBlock - data_at % kBlock) % kBlock : 0;
    if ((mode & kValid) != 0 && gap <= data_length) {
      entries.push_back({parent, mode, image.substr(at + kEntryHeader, name_length),
                         image.substr(data_at + gap, data_length - gap)});
    }
    at = data_at + data_length;
  }
  return entries;
}

/// The content of each valid file called `name` in the directory `folder` of the root, in the order
/// of the log.
std::vector<std::string> files_in(std::string_view image, std::string_view folder,
                                  std::string_view name) {
  constexpr std::uint32_t kDirectory = 0x0200;
  const std::vector<Entry> entries = valid_entries(image);
  const auto directory = std::ranges::find_if(entries, [folder](const Entry& entry) {
    return (entry.mode & kDirectory) != 0 && entry.parent == 0 && entry.name == folder &&
           entry.data.size() == 2;
  });
  std::vector<std::string> found;
  if (directory == entries.end()) return found;
  const std::uint32_t id = little(directory->data, 0, 2);
  for (const Entry& entry : entries) {
    if ((entry.mode & kDirectory) == 0 && entry.parent == id && entry.name == name) {
      found.emplace_back(entry.data);
    }
  }
  return found;
}

/// What a power cut may not lose.
struct Stores {
  Settings settings;
  /// Each valid copy of the configuration record.
  std::vector<std::string> records;
};

class PowerCut : public WithCallServer {
 protected:
  static constexpr int kNumber = 201;

  void SetUp() override {
    phone_setup.settings.insert({"DNS2", "unchanged"});
    start_registered(kNumber, phone_setup);
    // A record that has lost its saved values to the factory's must not pass for the old one.
    phone().shell(R"(dbgcmd "set coding vad 1")");
    phone().shell(R"(dbgcmd "set coding ptime 30")");
  }

  lab::Telephone& phone() { return *lab.telephones().front(); }

  [[nodiscard]] std::string flash() const {
    return file_content(lab.telephones().front()->flash_file());
  }

  Stores stores() {
    const std::string image = flash().substr(kFileSystem.offset, kFileSystem.size);
    return {settings_in(phone().shell("sh_printenv")), files_in(image, "etc", "gwconf")};
  }

  /// After a power cut or a power cycle: whether it asks the call server again and is admitted.
  [[nodiscard]] bool registers_afresh() {
    server.forget_reports();
    return lab.run_until(
        [&] {
          return !server.reports(lab::kRegistrationRequest).empty() &&
                 server.has_registered(std::to_string(kNumber));
        },
        60s);
  }

  /// Puts the flash back as it was, while the telephone stands still, and powers it on again.
  void restore(const std::string& content) {
    {
      std::fstream file(phone().flash_file(), std::ios::in | std::ios::out | std::ios::binary);
      file.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    phone().power_cycle();
    if (!registers_afresh()) {
      throw std::runtime_error("it did not start again from the flash as it was");
    }
  }

  /// From the flash `before`, cuts the power inside operation `cut` of `change`. Returns whether
  /// the change lasted that long.
  bool cut_inside(const std::string& before, std::uint64_t cut) {
    restore(before);
    const std::size_t earlier = power_cuts();
    phone().cut_power_after(static_cast<unsigned>(cut));
    change_(phone());
    if (power_cuts() > earlier) return true;
    // The change ended first, and the cut still waits: it goes before a set can begin.
    phone().cut_power_after(0);
    phone().shell(R"(sys_setenv "DNS2", "never")");
    if (power_cuts() == earlier) throw std::runtime_error("a set wrote nothing to the flash");
    return false;
  }

  static int failures_so_far() {
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  static bool sweeps_whole() {
    const char* const wanted = std::getenv("ORV_POWER_CUTS");
    return wanted != nullptr && std::string_view(wanted).starts_with("all");
  }

  std::size_t power_cuts() {
    return std::ranges::count(phone().history().resets, "power", &lab::Stamped<std::string>::value);
  }

  /// The number of flash operations that `change` takes from `before`.
  std::uint64_t operations_in(const std::string& before) {
    std::uint64_t inside = 0;
    std::uint64_t beyond = 1;
    while (cut_inside(before, beyond)) inside = std::exchange(beyond, beyond * 2);
    while (beyond - inside > 1) {
      const std::uint64_t middle = inside + (beyond - inside) / 2;
      (cut_inside(before, middle) ? inside : beyond) = middle;
    }
    return inside;
  }

  /// Runs `change` once whole from the telephone as it is now, to learn the stores before and
  /// after, and then again with the power cut inside each of its operations in turn. After each
  /// cut the telephone must register, and `check` sees what it kept. Returns the cuts made.
  std::uint64_t sweep(
      std::function<void(lab::Telephone&)> change,
      const std::function<void(const Stores& old, const Stores& now, const Stores& kept)>& check) {
    change_ = std::move(change);
    const std::string before = flash();
    restore(before);
    const Stores old = stores();
    const std::size_t earlier = power_cuts();
    change_(phone());
    EXPECT_EQ(power_cuts(), earlier) << "the power went by itself";
    const Stores now = stores();

    const std::uint64_t operations = operations_in(before);
    std::uint64_t made = 0;
    std::uint64_t losing = 0;
    for (const std::uint64_t cut : cuts_for(operations, kCutsInCheck)) {
      SCOPED_TRACE("power cut inside operation " + std::to_string(cut) + " of " +
                   std::to_string(operations));
      if (!cut_inside(before, cut)) {
        ADD_FAILURE() << "the change ended before the cut";
        break;
      }
      ++made;
      const int failures = failures_so_far();
      if (registers_afresh()) {
        check(old, now, stores());
      } else {
        ADD_FAILURE() << "it did not register after the cut";
      }
      // A whole sweep goes on, to count the cuts that lose something.
      if (failures_so_far() > failures && (++losing, !sweeps_whole())) break;
    }
    std::printf("%llu flash operations, %llu cuts made, %llu of them lost something\n",
                static_cast<unsigned long long>(operations), static_cast<unsigned long long>(made),
                static_cast<unsigned long long>(losing));
    return made;
  }

  /// Types the commands that `next` gives until one does, or does not, erase a block of `range`,
  /// and puts the flash back as it was before that one. Returns it, or nothing after many.
  std::optional<std::string> bring_to_where(const std::function<std::string()>& next,
                                            FlashRange range, bool erases) {
    constexpr int kLongest = 1000;
    for (int times = 0; times < kLongest; ++times) {
      const std::string before = flash();
      const std::string command = next();
      phone().shell(command);
      if (erased_in(before.substr(range.offset, range.size),
                    flash().substr(range.offset, range.size)) == erases) {
        restore(before);
        return command;
      }
    }
    return std::nullopt;
  }

  lab::TelephoneSetup phone_setup;

 private:
  /// Whether a bit went from 0 to 1, which only an erase does.
  static bool erased_in(std::string_view before, std::string_view after) {
    for (std::size_t at = 0; at < before.size(); ++at) {
      if ((static_cast<std::uint8_t>(after[at]) & ~static_cast<std::uint8_t>(before[at])) != 0) {
        return true;
      }
    }
    return false;
  }

  std::function<void(lab::Telephone&)> change_;
};

/// Each setting has its old value or its new one, or the one that `between` gives it on the way,
/// and none is missing or added.
void expect_each_old_or_new(const Settings& old, const Settings& now, const Settings& kept,
                            const Settings& between = {}) {
  std::set<std::string> names;
  for (const auto* settings : {&old, &now, &kept}) {
    for (const auto& [name, value] : *settings) names.insert(name);
  }
  for (const std::string& name : names) {
    const auto value_in = [&name](const Settings& settings) {
      const auto found = settings.find(name);
      return found == settings.end() ? std::optional<std::string>() : found->second;
    };
    EXPECT_THAT(value_in(kept), AnyOf(value_in(old), value_in(now), value_in(between))) << name;
  }
}

/// One valid copy of the record, the old or the new.
void expect_one_record(const Stores& old, const Stores& now, const Stores& kept) {
  EXPECT_EQ(old.records.size(), 1);
  EXPECT_EQ(now.records.size(), 1);
  EXPECT_EQ(kept.records.size(), 1) << "copies of the record";
  EXPECT_TRUE(kept.records == old.records || kept.records == now.records)
      << "the record is neither the old nor the new";
  for (const std::string& record : kept.records) EXPECT_EQ(record.size(), kRecordSize);
}

void expect_old_or_new_with(const Stores& old, const Stores& now, const Stores& kept,
                            const Settings& between) {
  EXPECT_GT(old.settings.size(), 10) << "the settings were not listed";
  expect_each_old_or_new(old.settings, now.settings, kept.settings, between);
  expect_one_record(old, now, kept);
}

void expect_old_or_new(const Stores& old, const Stores& now, const Stores& kept) {
  expect_old_or_new_with(old, now, kept, {});
}

TEST_F(PowerCut, FallsInsideTheProgramOfAWordAndLeavesItHalfDone) {
  constexpr std::size_t kWords = 8;
  constexpr std::uint8_t kOld = 0x5A;
  constexpr std::uint32_t kFlashBase = 0xB000'0000;
  // Bank 1 is not in use, and erased at its end.
  constexpr std::size_t kLastWords = kBank1.offset + kBank1.size - 0x10;
  std::set<std::uint8_t> left;
  for (std::size_t word = 0; word < kWords; ++word) {
    const std::string address = std::to_string(kFlashBase + kLastWords + 2 * word + 1);
    phone().shell("FWBOpen " + address);
    phone().shell("FWBWriteByte " + address + ", " + std::to_string(kOld));
    const std::size_t earlier = power_cuts();
    phone().cut_power_after(1);
    phone().shell("FWBWriteByte " + address + ", 0");
    ASSERT_EQ(power_cuts(), earlier + 1);
    ASSERT_TRUE(registers_afresh());
    const std::string flash_now = flash();
    EXPECT_EQ(flash_now[kLastWords + 2 * word], '\xFF') << "the other byte of the word changed";
    const auto torn = static_cast<std::uint8_t>(flash_now[kLastWords + 2 * word + 1]);
    EXPECT_EQ(torn & ~kOld, 0) << "a bit was set";
    left.insert(torn);
  }
  EXPECT_GT(
      std::ranges::count_if(left, [](std::uint8_t byte) { return byte != kOld && byte != 0; }), 0)
      << "no word was left half programmed";
}

/// Commands that each change something, in turn.
std::function<std::string()> in_turn(std::vector<std::string> commands) {
  return [commands = std::move(commands), next = std::size_t{0}]() mutable {
    return commands[next++ % commands.size()];
  };
}

TEST_F(PowerCut, InASetThatCompactsTheEnvironmentLosesNothing) {
  // Each set leaves a dead record behind, until one finds the section full.
  int round = 0;
  const auto command = bring_to_where(
      [&round] {
        return R"(sys_setenv "NOTE", ")" + std::string(200, 'v') + std::to_string(++round) + '"';
      },
      kEnvironment, true);
  ASSERT_TRUE(command) << "no set compacted the environment";
  EXPECT_GT(sweep([&command](lab::Telephone& phone) { phone.shell(*command); }, expect_old_or_new),
            0);
}

TEST_F(PowerCut, InASaveOfTheRecordThatCompactsLosesNothing) {
  const auto command = bring_to_where(
      in_turn({R"(dbgcmd "set coding ptime 40")", R"(dbgcmd "set coding ptime 30")"}), kFileSystem,
      true);
  ASSERT_TRUE(command) << "no save compacted the file system";
  EXPECT_GT(sweep([&command](lab::Telephone& phone) { phone.shell(*command); }, expect_old_or_new),
            0);
}

TEST_F(PowerCut, InASaveOfTheRecordThatDoesNotCompactLosesNothing) {
  const auto command = bring_to_where(
      in_turn({R"(dbgcmd "set net web_admin_id zzzz")", R"(dbgcmd "set net web_admin_id yyyy")"}),
      kFileSystem, false);
  ASSERT_TRUE(command) << "every save compacted the file system";
  EXPECT_GT(sweep([&command](lab::Telephone& phone) { phone.shell(*command); }, expect_old_or_new),
            0);
}

class PowerCutInUpgrade : public PowerCut {
 protected:
  PowerCutInUpgrade() { phone_setup.settings.insert({"IMAGE_INDEX", "2"}); }

  /// Downloads the image into bank 1, which then restarts the telephone.
  void upgrade(lab::Telephone& phone) {
    const std::size_t resets = phone.history().resets.size();
    phone.shell(R"(dbgcmd "dl tftp 1 192.168.100.2 app.img")");
    ASSERT_TRUE(lab.run_until([&] { return phone.history().resets.size() > resets; }, 600s))
        << "the upgrade did not end in a restart";
    if (phone.history().resets.back().value != "power") {
      ASSERT_TRUE(registers_afresh()) << "it did not register after the upgrade";
    }
  }

  lab::TftpServer tftp{host};
};

TEST_F(PowerCutInUpgrade, OfTheApplicationLeavesTheIndexOnAWholeBank) {
  // The smallest that the upgrade takes for whole, so that the sweep is short.
  const Image image{random_code(5000)};
  tftp.put("app.img", image.file());
  const std::string old_bank = flash_of(phone(), kBank2);
  const auto check = [&](const Stores& old, const Stores& now, const Stores& kept) {
    EXPECT_EQ(now.settings.at("IMAGE_INDEX"), "1") << "the upgrade did not take";
    // Once the image is seen to be one, the status says that an upgrade is under way.
    expect_old_or_new_with(old, now, kept, {{"UPGRADE", "PROGRESS"}});
    const auto index = kept.settings.find("IMAGE_INDEX");
    if (index == kept.settings.end()) {
      ADD_FAILURE() << "IMAGE_INDEX is lost";
    } else if (index->second == "1") {
      EXPECT_TRUE(holds(phone(), kBank1, image.code)) << "bank 1 is chosen and broken";
    } else {
      EXPECT_TRUE(flash_of(phone(), kBank2) == old_bank) << "bank 2 is chosen and broken";
    }
  };
  EXPECT_GT(sweep([this](lab::Telephone& phone) { upgrade(phone); }, check), 0);
}

}  // namespace
}  // namespace tests
