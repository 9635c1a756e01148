// The texts of the telephone's versions, address and network mode, as the shell gives them.
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::HasSubstr;

using InformationTexts = Registered;

// A version number's hundreds come before the point and the rest after it, then the date; the
// software's are those of the image that runs, and a missing number is 00.00.
TEST_F(InformationTexts, VersionsAreTheStoredNumberAndDateOfEachPart) {
  const struct {
    std::vector<std::string> settings;
    const char* routine;
    const char* text;
  } cases[] = {
      {{R"("IMAGE_INDEX", "1")", R"("IMAGE1_VER", "0507")", R"("IMAGE1_DATE", "2031-05-07")"},
       "get_versioninfo_sw",
       "05.07(2031-05-07)"},
      {{R"("IMAGE_INDEX", "2")", R"("IMAGE2_VER", "1234")", R"("IMAGE2_DATE", "2030-02-03")"},
       "get_versioninfo_sw",
       "12.34(2030-02-03)"},
      // Another index leaves the text as the last call made it.
      {{R"("IMAGE_INDEX", "3")"}, "get_versioninfo_sw", "12.34(2030-02-03)"},
      {{R"("IMAGE_INDEX", "0")"}, "get_versioninfo_sw", "00.00"},
      {{R"("BOOT_VER", "0999")", R"("BOOT_DATE", "2029-12-31")"},
       "get_versioninfo_bootrom",
       "09.99(2029-12-31)"},
      {{R"("DSP_VER", "0203")", R"("DSP_DATE", "2028-01-01")"},
       "get_versioninfo_dsp",
       "02.03(2028-01-01)"},
      {{}, "get_versioninfo_hw", "02.00"},
  };
  for (const auto& [settings, routine, text] : cases) {
    for (const std::string& setting : settings) phone().shell("sys_setenv " + setting);
    EXPECT_THAT(phone().shell(routine), HasSubstr("value = \"" + std::string(text) + "\"\n"))
        << routine;
  }
  for (const char* name : {"BOOT_VER", "DSP_VER"})
    phone().shell(std::string("sys_unsetenv \"") + name + '"');
  EXPECT_THAT(phone().shell("get_versioninfo_bootrom"), HasSubstr("value = \"00.00\"\n"));
  EXPECT_THAT(phone().shell("get_versioninfo_dsp"), HasSubstr("value = \"00.00\"\n"));
}

TEST_F(InformationTexts, TheAddressIsTheTelephonesOwnWithDashes) {
  std::string mac = phone().setting("HWA_0").value();
  std::replace(mac.begin(), mac.end(), ':', '-');
  EXPECT_THAT(phone().shell("get_macaddrinfo"), HasSubstr("value = \"" + mac + "\"\n"));
}

TEST_F(InformationTexts, EachNetworkModeHasItsName) {
  const std::pair<const char*, const char*> names[] = {
      {"STATIC", "MANUAL"}, {"DHCP", "DHCP"}, {"PPPD", "PPPoE DYNAMIC"}, {"PPPS", "PPPoE MANUAL"}};
  for (const auto& [mode, name] : names) {
    phone().shell(std::string(R"(sys_setenv "NETWORK_MODE", ")") + mode + '"');
    EXPECT_THAT(phone().shell("get_netmodeinfo"),
                HasSubstr("value = \"" + std::string(name) + "\"\n"))
        << mode;
  }
  // Another value leaves the text as the last call made it.
  phone().shell(R"(sys_setenv "NETWORK_MODE", "PPPX")");
  EXPECT_THAT(phone().shell("get_netmodeinfo"), HasSubstr("value = \"PPPoE MANUAL\"\n"));
}

}  // namespace
}  // namespace tests
