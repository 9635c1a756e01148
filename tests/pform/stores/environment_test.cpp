// The environment store: its bytes, its limits, power cuts and damage.
#include <map>
#include <random>

#include "host/loader/boot_loader.h"
#include "host/loader/settings.h"
#include "pform/bsp/env/secrets.h"
#include "tests/pform/stores/flash_bench.h"

namespace tests {
namespace {

using namespace orv;
using namespace std::string_literals;
using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;

class Environment : public FlashBench {
 protected:
  /// The boot loader's reading, which shares no code with the firmware's.
  host::Settings loader() { return host::Settings(content); }

  /// Leaves 15 units free.
  static void fill_up() {
    for (int i = 10; i < 26; ++i) sys_setenv("F" + std::to_string(i), std::string(4070, 'x'));
  }

  /// Live records of that name, and whether all behind the log's end is erased.
  std::pair<int, bool> survey(const std::string& name) {
    int live = 0;
    std::size_t at = kEnv + 16;
    for (; at < kFfs && content[at] != 0xFF; at += 16 * std::size_t{content[at + 4]}) {
      if (content[at + 1] == 0xFD && peek(at + 5, name.size() + 1) == name + '\0') ++live;
    }
    return {live, peek(at, kFfs - at) == erased(kFfs - at)};
  }
};

TEST_F(Environment, WritesTheStoredLayoutByteForByte) {
  on_the_board([&] {
    EXPECT_EQ(sys_setenv("IPA", "10.0.0.7"), 0);
    EXPECT_EQ(sys_setenv("ABC", "123456"), 0);
    EXPECT_EQ(sys_setenv("ABC", "1234567"), 0);
    EXPECT_EQ(sys_setenv("SUBNET_MASK", ""), 0);
    EXPECT_EQ(sys_unsetenv("SUBNET_MASK"), 0);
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

    const std::uint64_t operations = chip.operations();
    EXPECT_EQ(sys_setenv("IPA", "10.0.0.7"), 0);
    EXPECT_EQ(chip.operations(), operations);
    for (const char* absent : {"10.0.0.7", "AB", "ABCD", "abc", "SUBNET_MASK", ""}) {
      EXPECT_FALSE(sys_getenv(absent)) << absent;
    }
    EXPECT_EQ(sys_unsetenv("SUBNET_MASK"), -1);
  });
}

TEST_F(Environment, KeepsTheBootLoadersSettingsAndTheOrderThroughACompaction) {
  loader().set("CPUFREQ", "125000000");
  on_the_board([&] {
    EXPECT_EQ(sys_setenv("CPUFREQ", "1"), -1);
    EXPECT_EQ(sys_unsetenv("SYSFREQ"), -1);
    EXPECT_EQ(printed, "Env: CPUFREQ is read-only.Env: SYSFREQ is read-only.");

    sys_setenv("B", "first");
    sys_setenv("A", "second");
    for (char c = 'a'; c <= 'z'; ++c) ASSERT_EQ(sys_setenv("BIG", std::string(4000, c)), 0);
    sys_unsetenv("BIG");
    EXPECT_EQ(shell("sh_printenv"),
              "\nCPUFREQ      \t125000000\nB            \tfirst\nA            \tsecond\n");
    EXPECT_TRUE(loader().formatted());
  });
}

TEST_F(Environment, RefusesWhatCannotFitAndKeepsTheOldValue) {
  on_the_board([&] {
    sys_setenv("A", "old");
    EXPECT_EQ(sys_setenv("A", std::string(4073, 'x')), -2) << "256 units";
    fill_up();
    const std::string full = peek(kEnv, kFfs - kEnv);

    EXPECT_EQ(sys_setenv("A", std::string(233, 'x')), -2);
    EXPECT_THAT(printed, HasSubstr("Error: Out of Environment space\n"));
    EXPECT_TRUE(peek(kEnv, kFfs - kEnv) == full);

    // With its own old record dropped, this one fills the section to its last byte.
    EXPECT_EQ(sys_setenv("A", std::string(232, 'x')), 0);
    EXPECT_EQ(env_text("A").size(), 232);
    EXPECT_EQ(sys_setenv("B", ""), -2);
    EXPECT_EQ(peek(kFfs - 1, 2), "\0\xFF"s);
  });
}

TEST_F(Environment, ReportsAFlashThatFailsAndKeepsTheOldValue) {
  on_the_board([&] {
    sys_setenv("A", "old");
    chip.stick();
    EXPECT_EQ(sys_setenv("A", "new"), -2);
    EXPECT_EQ(sys_unsetenv("A"), -2);
    EXPECT_EQ(sys_defragenv(), -2);
    EXPECT_EQ(env_text("A"), "old");
  });
}

TEST_F(Environment, HoldsTheOldValueOrTheNewWhereverThePowerIsCut) {
  on_the_board([&] {
    sys_setenv("IPA", "10.0.0.7");
    sys_setenv("PHONE_ID", "old");
    sys_setenv("LAST", "kept");
    const std::string fresh = "a value of several units, to be torn anywhere";

    const auto check = [&] {
      const std::string value = env_text("PHONE_ID").c_str();
      EXPECT_THAT(value, AnyOf("old", fresh));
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
      EXPECT_EQ(survey("PHONE_ID"), std::pair(1, true));
    };
    EXPECT_GT(cut_power_in([&] { sys_setenv("PHONE_ID", fresh); }, check), 50);
    EXPECT_EQ(env_text("PHONE_ID"), fresh.c_str());
  });
}

TEST_F(Environment, DoesNotBringBackTheValueOfAnUnfinishedSetAfterAnUnset) {
  on_the_board([&] {
    sys_setenv("IPA", "old");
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
      host::run_boot_loader(content, "ORV7750K");
      EXPECT_EQ(env_text("DSP_SIZE"), dsp_size.c_str());
      EXPECT_EQ(env_text("IMAGE_INDEX"), "1");
      EXPECT_EQ(sys_setenv("A", "1"), 0);
    };
    EXPECT_GT(cut_power_in([] { sys_defragenv(); }, check), 300);
  });
}

TEST_F(Environment, AgreesWithAPlainMapThroughRandomChanges) {
  on_the_board([&] {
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
        expected[name] = std::string(random() % 256, static_cast<char>(1 + random() % 255));
        // Now and then it is the boot loader that writes.
        if (random() % 10 == 0) loader().set(name, expected[name]);
        EXPECT_EQ(sys_setenv(name, expected[name]), 0);
      }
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
      for (std::size_t at = kEnv + 32; at < end; ++at) content[at] = random() % (1 + round * 13);

      shell("sh_printenv");
      EXPECT_EQ(loader().get("FIRST"), "kept");
      EXPECT_EQ(sys_setenv("A", "1"), 0) << round;
      EXPECT_EQ(env_text("A"), "1");
      EXPECT_EQ(env_text("FIRST"), "kept");
      EXPECT_EQ(peek(kFfs, 4096), erased(4096));
    }
  });
}

TEST_F(Environment, PrintsNoSecret) {
  on_the_board([&] {
    EXPECT_EQ(env_secret(Secret::SRTP_WRAP_KEY), "PRQk7");
    for (const char* name : {"SRTP_WRAP_KEY", "SHELL_USER", "SNMP_RW_COMMUNITY", "IPSEC_PSK",
                             "PHONE_PASS_3", "ADSL_PASS", "HOTDESK_PW", "8021X_PWD"}) {
      sys_setenv(name, "hush");
      shell("sys_getenv", {{.text = name}});
      EXPECT_EQ(result.text, "********");
    }
    sys_setenv("BLINE_MAC0", "cpmac(0,0) u=me pw=hush tn=desk");
    EXPECT_EQ(env_secret(Secret::SRTP_WRAP_KEY), "hush");

    EXPECT_THAT(shell("sh_printenv"), Not(HasSubstr("hush")));
    shell("get_envstring", {{8}});
    EXPECT_EQ(result.text, "BLINE_MAC0   \tcpmac(0,0) u=me pw=******** tn=desk\n");
  });
}

}  // namespace
}  // namespace tests
