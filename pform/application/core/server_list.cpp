// The call-server slots, the hot-desk login and a few network settings, in the environment.
#include "pform/application/core/server_list.h"

#include <array>
#include <initializer_list>

#include "pform/application/core/main_mcb.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/ui/menu/settings.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/ethernet/link.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::array<SlotKeys, kServerSlots> kSlots{{
    {"SYSTEM_IP", "PHONE_ID", "PHONE_PASS"},
    {"SYSTEM_IP_2", "PHONE_ID_2", "PHONE_PASS_2"},
    {"SYSTEM_IP_3", "PHONE_ID_3", "PHONE_PASS_3"},
    {"SYSTEM_IP_4", "PHONE_ID_4", "PHONE_PASS_4"},
}};

/// By `NetworkMode`.
constexpr std::array<std::string_view, 5> kModeNames{"STATIC", "STATIC", "DHCP", "PPPD", "PPPS"};

struct Setting {
  std::string_view name;
  std::string_view value;
};

constexpr Setting kNetworkDefaults[] = {
    {"IPA", "192.168.100.10"},
    {"IPA_GATEWAY", "192.168.100.1"},
    {"SUBNET_MASK", "255.255.255.0"},
    {"DNS1", "0.0.0.0"},
};

int slot_or_primary(int slot) {
  return slot >= kPrimaryServer && slot <= kServerSlots ? slot : kPrimaryServer;
}

bool is_configured(int slot) {
  return !env_address(server_slot_keys(slot).address).value_or(base::Ipv4Address{}).is_any();
}

bool set_all(std::initializer_list<Setting> settings) {
  bool stored = true;
  for (const Setting& setting : settings) stored &= sys_setenv(setting.name, setting.value) == 0;
  return stored;
}

int store(std::initializer_list<Setting> settings) {
  const bool stored = set_all(settings);
  return appConfigStore() != 0 && stored ? 1 : 0;
}

int setNetworkMode(unsigned mode) {
  const std::string_view name = mode < kModeNames.size() ? kModeNames[mode] : "STATIC";
  return store({{"PNP_ENABLE", "FALSE"}, {"NETWORK_MODE", name}});
}

int getNetworkMode() {
  for (const NetworkMode mode : {NETWORK_MODE_DHCP, NETWORK_MODE_PPPD, NETWORK_MODE_PPPS}) {
    if (env_equals("NETWORK_MODE", kModeNames[mode])) return mode;
  }
  return NETWORK_MODE_STATIC;
}

/// The address, the gateway, the mask and the name server, with a blank after each.
base::FixedText<64> get_network_info() {
  eimLinkConfigShow(1);
  base::FixedText<64> info;
  for (const Setting& setting : kNetworkDefaults) {
    if (!sys_getenv(setting.name)) sys_setenv(setting.name, setting.value);
    info.append(env_text(setting.name));
    info.push_back(' ');
  }
  return info;
}

int setNetworkIP(std::string_view address, std::string_view gateway, std::string_view mask,
                 std::string_view dns) {
  for (const std::string_view text : {address, gateway, mask, dns}) {
    if (!base::Ipv4Address::parse(text)) return 0;
  }
  const bool stored =
      set_ip_addr(address) == 0 && set_gateway(gateway) == 0 && set_netmask(mask) == 0;
  return store({{"DNS1", dns}}) != 0 && stored ? 1 : 0;
}

int setPPPoE(std::string_view id, std::string_view password) {
  return store({{"ADSL_ID", id}, {"ADSL_PASS", password}});
}

}  // namespace

const SlotKeys& server_slot_keys(int slot) {
  return kSlots[slot_or_primary(slot) - 1];
}

ServerSlot getServer() {
  const SlotKeys& keys = server_slot_keys(current_server_index);
  const ServerSlot slot{env_text(keys.address).view(), env_text(keys.id).view(),
                        env_text(keys.password).view()};
  main_mcb.system_ip = slot.address.view();
  main_mcb.phone_id = slot.id;
  main_mcb.phone_pass = slot.password;
  kp_mcb.server_ip = slot.address;
  kp_mcb.kp_phone_id = slot.id;
  kp_mcb.kp_phone_pass = slot.password.view();
  port::printf("%s[%d] kp_mcb.kp_phone_id=%s, server_index=%d\n", __func__, __LINE__,
               slot.id.c_str(), current_server_index);
  return slot;
}

int setServer(std::string_view address, std::string_view id, std::string_view password) {
  const SlotKeys& keys = server_slot_keys(kPrimaryServer);
  return store({{keys.address, address}, {keys.id, id}, {keys.password, password}});
}

int next_server_check(int slot) {
  int candidate = slot_or_primary(slot);
  for (int step = 0; step < kServerSlots; ++step) {
    candidate = candidate % kServerSlots + 1;
    if (is_configured(candidate)) return candidate;
  }
  return slot;
}

void save_current_server_index(int slot) {
  env_set_number("CURRENT_SVR", slot_or_primary(slot));
}

int get_current_server_index() {
  return env_number("CURRENT_SVR");
}

bool isHotdeskMode() {
  return env_equals("HOTDESK_MODE", "1");
}

int setHotdeskLoginInfo(std::string_view id, std::string_view password) {
  return store({{"HOTDESK_ID", id}, {"HOTDESK_PW", password}});
}

void clearHotdeskLoginInfo() {
  set_all({{"HOTDESK_ID", "0"}, {"HOTDESK_PW", "0"}});
}

void getHotdeskLoginInfo() {
  kp_mcb.kp_phone_id = env_text("HOTDESK_ID").view();
  kp_mcb.kp_phone_pass = env_text("HOTDESK_PW").view();
}

base::FixedText<15> getCurrentImageVersion() {
  const int bank = env_number("IMAGE_INDEX");
  EnvValue version;
  if (bank == 1 || bank == 2) version = env_text(bank == 1 ? "IMAGE1_VER" : "IMAGE2_VER");
  return version.empty() ? "99.99" : version.view();
}

SHELL_ROUTINE_AS(getServer, [] { return getServer().address; });
SHELL_ROUTINE(setServer);
SHELL_ROUTINE(next_server_check);
SHELL_ROUTINE(save_current_server_index);
SHELL_ROUTINE(get_current_server_index);
SHELL_ROUTINE(isHotdeskMode);
SHELL_ROUTINE(setHotdeskLoginInfo);
SHELL_ROUTINE(clearHotdeskLoginInfo);
SHELL_ROUTINE(getHotdeskLoginInfo);
SHELL_ROUTINE(setNetworkMode);
SHELL_ROUTINE(getNetworkMode);
SHELL_ROUTINE(get_network_info);
SHELL_ROUTINE(setNetworkIP);
SHELL_ROUTINE(setPPPoE);
SHELL_ROUTINE(getCurrentImageVersion);

}  // namespace orv
