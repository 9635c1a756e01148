// The MAC address that each Ethernet driver is given, from the settings or built in.
#include "pform/bsp/mac_address.h"

#include "pform/bsp/board_facts.h"
#include "tests/pform/stores/flash_bench.h"

namespace tests {
namespace {

class MacAddresses : public FlashBench {
 protected:
  /// The addresses of units -1 to 4, as text.
  static std::vector<std::string> addresses() {
    std::vector<std::string> texts;
    for (int unit = -1; unit <= 4; ++unit) texts.emplace_back(orv::sysEnetAddrGet(unit).text());
    return texts;
  }
};

// Units 0, 1 and 3 take HWA_0, unit 1 with its last byte one higher and no carry, and unit 2
// HWA_2. Without the setting, or with one that does not parse, or while the settings cannot be
// read, each has its own address; every other unit has one of its own too.
TEST_F(MacAddresses, ComeFromTheSettingsOrAreEachUnitsOwn) {
  constexpr const char* kOther = "00:e0:a6:02:75:70";
  const std::vector<std::string> built_in = {
      kOther, "00:e0:a6:70:75:74", "00:e0:a6:75:75:72", "00:e0:a6:75:75:70", "00:e0:a6:66:46:a2",
      kOther};
  const struct {
    const char* what;
    const char* hwa_0;
    const char* hwa_2;
    std::vector<std::string> expected;
  } cases[] = {
      {"both settings",
       "00:11:22:33:44:ff",
       "0a-1b-2c-3d-4e-5f",
       {kOther, "00:11:22:33:44:ff", "00:11:22:33:44:00", "0a:1b:2c:3d:4e:5f", "00:11:22:33:44:ff",
        kOther}},
      {"any one character between the numbers",
       "2.4/6 8x0A:C",
       nullptr,
       {kOther, "02:04:06:08:0a:0c", "02:04:06:08:0a:0d", "00:e0:a6:75:75:70", "02:04:06:08:0a:0c",
        kOther}},
      {"five numbers", "00:11:22:33:44", "00:11:22:33:44", built_in},
      {"no number", "zz:11:22:33:44:55", "", built_in},
      {"none", nullptr, nullptr, built_in},
  };
  on_the_board([&] {
    for (const auto& [what, hwa_0, hwa_2, expected] : cases) {
      for (const auto& [name, value] : {std::pair{"HWA_0", hwa_0}, {"HWA_2", hwa_2}}) {
        if (value != nullptr) {
          orv::sys_setenv(name, value);
        } else {
          orv::sys_unsetenv(name);
        }
      }
      orv::env_initialized = 1;
      EXPECT_EQ(addresses(), expected) << what;
      orv::env_initialized = 0;
      EXPECT_EQ(addresses(), built_in) << what << ", the settings closed";
    }
  });
  EXPECT_EQ(printed, "") << "no clone is set";
}

}  // namespace
}  // namespace tests
