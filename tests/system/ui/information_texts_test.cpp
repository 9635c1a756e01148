// The texts of the telephone's versions, address and network mode, as the shell gives them.
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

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

// The developer's routines on the settings behind the menus: the VLAN values that exist, the boot
// lines made again from the stored address, and the test and the normal form of an address.
TEST_F(InformationTexts, TheSettingsRoutinesPrintRebuildAndCheck) {
  phone().shell(R"(sys_unsetenv "VLAN_LAN_PORT")");
  phone().shell(R"(sys_unsetenv "VLAN_PC_PORT")");
  EXPECT_EQ(phone().shell("print_vlan_value"), "value = 0 = 0x0\n");
  phone().shell(R"(sys_setenv "VLAN_PC_PORT", "12 3 1")");
  EXPECT_THAT(phone().shell("print_vlan_value"), StartsWith("#### PC port VLAN = 12 3 1\nvalue"));
  phone().shell(R"(sys_setenv "VLAN_LAN_PORT", "7 0 0")");
  EXPECT_THAT(phone().shell("print_vlan_value"),
              StartsWith("#### LAN port VLAN = 7 0 0\n#### PC port VLAN = 12 3 1\nvalue"));

  phone().shell(R"(sys_setenv "IPA", "10.1.2.3")");
  phone().shell(R"(sys_setenv "SUBNET_MASK", "255.255.240.0")");
  phone().shell(R"(sys_setenv "IPA_GATEWAY", "10.1.0.1")");
  EXPECT_THAT(phone().shell("network_save_to_boot"), HasSubstr("value = 1 "));
  EXPECT_EQ(phone().setting("BLINE_MAC0"), "cpmac(0,0)host:file e=10.1.2.3:fffff000 g=10.1.0.1");
  EXPECT_EQ(phone().setting("BLINE_ESWITCH"), "esw(3,0)host:file e=10.1.2.3:fffff000 g=10.1.0.1");

  const struct {
    const char* text;
    int valid;
    const char* normal;
  } addresses[] = {{"1.2.3.4", 1, "1.2.3.4"},     {"1.2.3", 0, nullptr},
                   {"1.2.3.4.", 0, nullptr},      {"256.1.1.1", 0, nullptr},
                   {"01.02.03.04", 1, "1.2.3.4"}, {"255.255.255.255", 1, "255.255.255.255"},
                   {"1.2..4", 0, nullptr},        {"1.2.3.4a", 0, nullptr}};
  for (const auto& [text, valid, normal] : addresses) {
    EXPECT_THAT(phone().shell(std::string("ip_valid \"") + text + '"'),
                HasSubstr("value = " + std::to_string(valid) + " "))
        << text;
    if (normal != nullptr) {
      EXPECT_THAT(phone().shell(std::string("ip_check \"") + text + '"'),
                  HasSubstr("value = \"" + std::string(normal) + "\"\n"))
          << text;
    }
  }
}

}  // namespace
}  // namespace tests
