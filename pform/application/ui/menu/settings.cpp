// The settings that take more than a read or a write, and their factory values.
#include "pform/application/ui/menu/settings.h"

#include <utility>

#include "pform/application/ui/menu/validators.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr const char* kFactoryAddress = "192.168.100.10";
constexpr const char* kFactoryNetmask = "255.255.255.0";
constexpr const char* kFactoryGateway = "192.168.100.1";
constexpr const char* kFactoryPassword = "5873";

// clang-format off
constexpr std::pair<const char*, const char*> kFactorySettings[] = {
    {"IPA", kFactoryAddress}, {"SUBNET_MASK", kFactoryNetmask}, {"IPA_GATEWAY", kFactoryGateway},
    {"IPA_SVR", "192.168.100.11"},
    {"NETWORK_MODE", "DHCP"},
    {"SYSTEM_IP", "0.0.0.0"}, {"PHONE_ID", "0"}, {"PHONE_PASS", kFactoryPassword},
    {"TRAP_IP", "192.168.100.20"},
    {"HOTDESK_MODE", "0"}, {"HOTDESK_ID", "0"}, {"HOTDESK_PW", "0"},
    {"SYSTEM_IP_2", "0.0.0.0"}, {"PHONE_ID_2", "0"}, {"PHONE_PASS_2", kFactoryPassword},
    {"SYSTEM_IP_3", "0.0.0.0"}, {"PHONE_ID_3", "0"}, {"PHONE_PASS_3", kFactoryPassword},
    {"SYSTEM_IP_4", "0.0.0.0"}, {"PHONE_ID_4", "0"}, {"PHONE_PASS_4", kFactoryPassword},
    {"CURRENT_SVR", "1"},
    {"PNP_ENABLE", "TRUE"},
    {"8021X_ENABLE", "0"}, {"8021X_ID", "0"}, {"8021X_PWD", "0"},
    {"ADSL_ID", "vorlish"}, {"ADSL_PASS", "vorlish"},
    {"NET_NAT_MODE", "FALSE"},
    {"VLAN_ENABLE_LAN2VIRT", "0"}, {"VLAN_ID_LAN2VIRT", "2"}, {"VLAN_PRI_LAN2VIRT", "0"},
    {"VLAN_ENABLE_LAN2PC", "0"}, {"VLAN_ID_LAN2PC", "2"}, {"VLAN_PRI_LAN2PC", "0"},
    {"TOS_VALUE", "0"},
};
// clang-format on

constexpr std::pair<const char*, const char*> kModeNames[] = {
    {"STATIC", "MANUAL"}, {"DHCP", "DHCP"}, {"PPPD", "PPPoE DYNAMIC"}, {"PPPS", "PPPoE MANUAL"}};

EnvValue boot_line(const char* device, const char* address, const char* netmask) {
  return EnvValue::format("%shost:file e=%s:%lx", device, address,
                          static_cast<unsigned long>(nwx_inet_addr(netmask).value));
}

/// The WAN interface has a line for each network type.
bool set_wan_boot_lines(const char* address, const char* netmask, const char* gateway) {
  const auto mask = static_cast<unsigned long>(nwx_inet_addr(netmask).value);
  const int mac = sys_setenv(
      "BLINE_MAC0", EnvValue::format("cpmac(0,0)host:file e=%s:%lx g=%s", address, mask, gateway));
  const int eswitch = sys_setenv(
      "BLINE_ESWITCH", EnvValue::format("esw(3,0)host:file e=%s:%lx g=%s", address, mask, gateway));
  return mac == 0 && eswitch == 0;
}

/// A new telephone has none of the three yet, and with a boot line that lacks its address it would
/// never start again.
EnvValue address_or(std::string_view name, const char* factory_value) {
  return env_address(name) ? env_text(name) : factory_value;
}

/// 1 when both lines were stored, else 0.
int network_save_to_boot() {
  return set_wan_boot_lines(address_or("IPA", kFactoryAddress).c_str(),
                            address_or("SUBNET_MASK", kFactoryNetmask).c_str(),
                            address_or("IPA_GATEWAY", kFactoryGateway).c_str())
             ? 1
             : 0;
}
SHELL_ROUTINE(network_save_to_boot);

int set_own_address(std::string_view name, std::string_view text) {
  if (const int result = sys_setenv(name, ip_check(text))) return result;
  return network_save_to_boot() == 1 ? 0 : kEnvNotStored;
}

EnvValue unless_dhcp(std::string_view name, const char* with_dhcp) {
  return env_equals("NETWORK_MODE", "DHCP") ? EnvValue(with_dhcp) : env_text(name);
}

void choose_mode(std::string_view mode, bool plug_and_play) {
  sys_setenv("PNP_ENABLE", plug_and_play ? "TRUE" : "FALSE");
  sys_setenv("NETWORK_MODE", mode);
}

constexpr const char* kNoVersion = "00.00";

EnvValue version(std::string_view number_name, std::string_view date_name) {
  if (!sys_getenv(number_name)) return kNoVersion;
  const int number = env_number(number_name);
  return EnvValue::format("%2.2d.%2.2d(%s)", number / 100, number % 100,
                          env_text(date_name).c_str());
}

void print_vlan_value() {
  if (const auto value = sys_getenv("VLAN_LAN_PORT")) {
    port::printf("#### LAN port VLAN = %s\n", value->c_str());
  }
  if (const auto value = sys_getenv("VLAN_PC_PORT")) {
    port::printf("#### PC port VLAN = %s\n", value->c_str());
  }
}

}  // namespace

EnvValue show_ip_addr() {
  return env_text("IPA");
}

EnvValue show_netmask() {
  return unless_dhcp("SUBNET_MASK", kFactoryNetmask);
}

EnvValue show_gateway() {
  return unless_dhcp("IPA_GATEWAY", kFactoryGateway);
}

int set_ip_addr(std::string_view text) {
  return set_own_address("IPA", text);
}

int set_netmask(std::string_view text) {
  return set_own_address("SUBNET_MASK", text);
}

int set_gateway(std::string_view text) {
  return set_own_address("IPA_GATEWAY", text);
}

void choose_static_address() {
  choose_mode("STATIC", false);
}

void choose_dhcp() {
  choose_mode("DHCP", false);
}

void choose_pppoe() {
  choose_mode("PPPD", false);
}

void choose_plug_and_play() {
  choose_mode("DHCP", true);
}

EnvValue get_versioninfo_bootrom() {
  return version("BOOT_VER", "BOOT_DATE");
}

EnvValue get_versioninfo_dsp() {
  return version("DSP_VER", "DSP_DATE");
}

EnvValue get_versioninfo_hw() {
  return "02.00";
}

EnvValue get_macaddrinfo() {
  const auto mac = hwu_get_mac_address().bytes;
  return EnvValue::format("%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                          mac[5]);
}

EnvValue running_version() {
  switch (env_number("IMAGE_INDEX")) {
    case 0:
      return kNoVersion;
    case 1:
      return version("IMAGE1_VER", "IMAGE1_DATE");
    case 2:
      return version("IMAGE2_VER", "IMAGE2_DATE");
    default:
      return {};
  }
}

EnvValue network_mode_name() {
  const EnvValue mode = env_text("NETWORK_MODE");
  for (const auto& [value, name] : kModeNames) {
    if (mode == value) return name;
  }
  return {};
}

EnvValue get_versioninfo_sw() {
  static EnvValue text;
  if (const int index = env_number("IMAGE_INDEX"); index >= 0 && index <= 2) {
    text = running_version();
  }
  return text;
}

EnvValue get_netmodeinfo() {
  static EnvValue text;
  if (EnvValue name = network_mode_name(); !name.empty()) text = name;
  return text;
}

void menu_factory_reset() {
  set_wan_boot_lines(kFactoryAddress, kFactoryNetmask, kFactoryGateway);
  // With NAT, the PC port is the gateway of its own subnet, and has the next MAC address.
  sys_setenv("BLINE_MAC1", boot_line("cpmac(1,0)", kFactoryGateway, kFactoryNetmask));
  base::MacAddress second_mac = hwu_get_mac_address();
  ++second_mac.bytes.back();
  sys_setenv("HWA_1", second_mac.text());

  for (const auto& [name, value] : kFactorySettings) sys_setenv(name, value);
  appConfig_FactorySet();
}

SHELL_ROUTINE(print_vlan_value);
SHELL_ROUTINE(get_versioninfo_bootrom);
SHELL_ROUTINE(get_versioninfo_sw);
SHELL_ROUTINE(get_versioninfo_dsp);
SHELL_ROUTINE(get_versioninfo_hw);
SHELL_ROUTINE(get_macaddrinfo);
SHELL_ROUTINE(get_netmodeinfo);
SHELL_ROUTINE(menu_factory_reset);

}  // namespace orv
