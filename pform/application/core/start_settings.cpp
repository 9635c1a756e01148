// Reads the settings into the control block, with their defaults and their older forms.
#include "pform/application/core/start_settings.h"

#include <array>
#include <utility>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/server_list.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/bsp/env/environment.h"
#include "port/console.h"

namespace orv {
namespace {

/// A value that stands for "not set".
constexpr std::string_view kUnsetMarker = "vorlish";
constexpr std::string_view kNoAddress = "0.0.0.0";

using SettingName = base::FixedText<31>;

void report_missing(const SettingName& name) {
  port::printf("[BOOTMSG] Parameter empty : %s\n", name.c_str());
}

EnvValue write_default(const SettingName& name, std::string_view value) {
  report_missing(name);
  sys_setenv(name, value);
  return value;
}

EnvValue setting(const SettingName& name, std::string_view fallback) {
  const auto value = sys_getenv(name);
  return value ? *value : write_default(name, fallback);
}

EnvValue unmarked_setting(const SettingName& name, std::string_view fallback) {
  const EnvValue value = env_text(name, kUnsetMarker);
  return value == kUnsetMarker ? write_default(name, fallback) : value;
}

void read_network() {
  constexpr std::pair<std::string_view, NetworkMode> kModes[] = {{"STATIC", NETWORK_MODE_STATIC},
                                                                 {"DHCP", NETWORK_MODE_DHCP},
                                                                 {"PPPD", NETWORK_MODE_PPPD},
                                                                 {"PPPS", NETWORK_MODE_PPPS}};
  const EnvValue mode_text = setting("NETWORK_MODE", "STATIC");
  for (const auto& [text, mode] : kModes) {
    if (mode_text == text) main_mcb.mcb_network_mode = mode;
  }
  main_mcb.pnp_enabled = setting("PNP_ENABLE", "FALSE") == "TRUE";
  setting("ADSL_ID", kUnsetMarker);
  setting("ADSL_PASS", kUnsetMarker);
  setting("DNS1", kNoAddress);
  setting("DNS2", kNoAddress);
}

/// The version in the bank that is not running, as "03.35".
base::FixedText<15> previous_image_version() {
  const int bank = env_number("IMAGE_INDEX");
  const int version = bank == 1   ? env_number("IMAGE2_VER")
                      : bank == 2 ? env_number("IMAGE1_VER")
                                  : 0;
  return base::FixedText<15>::format("%2.2d.%2.2d", version / 100, version % 100);
}

/// One of the two paths through the switch that can be tagged.
struct VlanPath {
  const char* name;
  const char* old_setting;
  /// What the conversion's two messages call it.
  const char* old_name;
  const char* short_name;

  [[nodiscard]] SettingName setting_for(const char* item) const {
    return SettingName::format("VLAN_%s_%s", item, name);
  }
};

constexpr VlanPath kPhonePath{"LAN2VIRT", "VLAN_LAN_PORT", "lan", "VIRT"};
constexpr VlanPath kPcPath{"LAN2PC", "VLAN_PC_PORT", "pc", "PC"};

struct VlanNumbers {
  int enable;
  int id;
  int priority;
};

int read_vlan_item(const VlanPath& path, const char* item, std::string_view fallback) {
  const auto value = sys_getenv(path.setting_for(item));
  if (!value) return base::leading_number(write_default(path.setting_for(item), fallback));
  port::printf("[VLAN] %s ==> %s(%s)\n", path.name, item, value->c_str());
  return base::leading_number(*value);
}

/// Older images kept the three numbers in one setting, and version 3.35 in an order of its own.
VlanNumbers convert_old_vlan(const VlanPath& path, const EnvValue& old, bool from_3_35) {
  std::array<int, 3> read{};
  std::string_view rest = old;
  for (int& number : read) {
    rest = base::trim(rest);
    number = base::leading_number(base::take_field(rest, ' '));
  }
  const VlanNumbers vlan =
      from_3_35 ? VlanNumbers{read[2], read[0], read[1]} : VlanNumbers{read[0], read[1], read[2]};

  const char* const era = from_3_35 ? "at V3.35" : "Before V3.35";
  port::printf("%s vlan(%s) = %s\n", path.old_name, era, old.c_str());
  const bool stored = env_set_number(path.setting_for("ENABLE"), vlan.enable) == 0 &&
                      env_set_number(path.setting_for("ID"), vlan.id) == 0 &&
                      env_set_number(path.setting_for("PRI"), vlan.priority) == 0;
  port::printf("[VLAN of %s(%s)] en = %d, id = %d, pri = %d\n", path.short_name, era, vlan.enable,
               vlan.id, vlan.priority);
  if (stored) {
    sys_unsetenv(path.old_setting);
    sys_unsetenv(path.setting_for("TAG"));
  }
  return vlan;
}

VlanSetting read_vlan(const VlanPath& path, bool from_3_35) {
  VlanNumbers vlan{};
  if (const auto old = sys_getenv(path.old_setting)) {
    vlan = convert_old_vlan(path, *old, from_3_35);
  } else {
    report_missing(path.old_setting);
    vlan = {read_vlan_item(path, "ENABLE", "0"), read_vlan_item(path, "ID", "2"),
            read_vlan_item(path, "PRI", "0")};
  }
  return {vlan.enable != 0, static_cast<std::uint16_t>(vlan.id),
          static_cast<std::uint8_t>(vlan.priority)};
}

void read_vlans() {
  const auto previous = previous_image_version();
  port::printf("[%s: %d] Previous image version = %s\n", "app_initialize_main", __LINE__,
               previous.c_str());
  const VlanSetting& phone = main_mcb.vlan_lan2virt = read_vlan(kPhonePath, previous == "03.35");
  const VlanSetting& pc = main_mcb.vlan_lan2pc = read_vlan(kPcPath, previous == "03.35");
  port::printf("[VLAN] (app_initialize_main) LAN2VIRT ==> ENABLE(%d), ID(%d), PRI(%d)\n",
               phone.enabled, phone.id, phone.priority);
  port::printf("[VLAN] (app_initialize_main) LAN2PC    ==> ENABLE(%d), ID(%d), PRI(%d)\n",
               pc.enabled, pc.id, pc.priority);
}

void read_tos_and_dot1x() {
  main_mcb.tos = static_cast<std::uint8_t>(base::leading_number(setting("TOS_VALUE", "30")));
  port::printf("tos = %d\n", main_mcb.tos);
  main_mcb.dot1x_enabled = setting("8021X_ENABLE", "0") == "1";
  main_mcb.dot1x_identity = unmarked_setting("8021X_ID", "0").view();
  main_mcb.dot1x_password = unmarked_setting("8021X_PWD", "0").view();
}

void read_server_slot(int slot) {
  const auto read = [slot](const char* name, std::string_view fallback) {
    return unmarked_setting(
        slot == kPrimaryServer ? SettingName(name) : SettingName::format("%s_%d", name, slot),
        fallback);
  };
  const EnvValue address = read("SYSTEM_IP", kNoAddress);
  const EnvValue id = read("PHONE_ID", "0");
  const EnvValue password = read("PHONE_PASS", "5873");
  if (slot != kPrimaryServer && address != kNoAddress) multi_server_support = true;
  if (slot != kPrimaryServer && slot != current_server_index) return;
  main_mcb.system_ip = address.view();
  main_mcb.phone_id = id.view();
  main_mcb.phone_pass = password.view();
}

void read_hot_desk() {
  for (const char* name : {"HOTDESK_MODE", "HOTDESK_ID", "HOTDESK_PW"}) {
    if (!sys_getenv(name)) sys_setenv(name, "0");
  }
  main_mcb.mcb_hotdesk_mode = static_cast<std::uint8_t>(env_number("HOTDESK_MODE"));
}

}  // namespace

void app_read_settings() {
  read_network();
  read_vlans();
  read_tos_and_dot1x();
  for (int slot = kPrimaryServer; slot <= kServerSlots; ++slot) read_server_slot(slot);
  unmarked_setting("TRAP_IP", "192.168.100.20");
  unmarked_setting("CURRENT_SVR", "1");
  read_hot_desk();
}

}  // namespace orv
