// The group "net".
#include <algorithm>

#include "base/address.h"
#include "pform/application/core/commands/items.h"
#include "pform/application/ui/menu/settings.h"
#include "pform/bsp/ethernet/link.h"
#include "pform/bsp/own_address.h"
#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv::show_set {
namespace {

constexpr std::size_t kLongestWebText = 19;
constexpr Choice<std::string_view> kModes[] = {
    {"static", "STATIC"}, {"dhcp", "DHCP"}, {"pppd", "PPPD"}, {"ppps", "PPPS"}};

void print_link() {
  const bool up = (eimLinkConfigShow(0) & kLanLinkUp) != 0;
  XdbgPrintf("Netwrok Status             :  %s\n", up ? "CONNECTED" : "NOT CONNECTED");
}

EnvValue show_mac(const Item& /*item*/) {
  const auto mac = hwu_get_mac_address().bytes;
  return EnvValue::format("%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                          mac[5]);
}

Outcome set_mac(const Item& /*item*/, std::string_view digits) {
  constexpr std::size_t kDigits = 12;
  if (digits.size() != kDigits) return Outcome::refused;
  EnvValue text;
  for (std::size_t at = 0; at < kDigits; at += 2) {
    if (at != 0) text.push_back(':');
    text.append(digits.substr(at, 2));
  }
  return base::MacAddress::parse(text) ? stored(hwu_set_mac_address(text)) : Outcome::refused;
}

EnvValue show_type(const Item& item) {
  if (env_equals(item.key, "TRUE")) return "NAT";
  sys_setenv(item.key, "FALSE");
  return "SWITCH";
}

Outcome set_type(const Item& item, std::string_view word) {
  const bool nat = stricmp(word, "nat") == 0;
  if (!nat && stricmp(word, "switch") != 0) return Outcome::refused;
  return set_setting(item, nat ? "TRUE" : "FALSE");
}

EnvValue show_mode(const Item& item) {
  const EnvValue mode = env_text(item.key);
  if (std::ranges::count(kModes, mode.view(), &Choice<std::string_view>::value) != 0) return mode;
  sys_setenv(item.key, "STATIC");
  return "STATIC";
}

Outcome set_mode(const Item& item, std::string_view word) {
  const auto* const mode = std::ranges::find(kModes, word, &Choice<std::string_view>::word);
  if (mode == std::end(kModes)) return Outcome::refused;
  if (sys_setenv("PNP_ENABLE", "FALSE") != 0) return Outcome::not_stored;
  return set_setting(item, mode->value);
}

template <int (*Store)(std::string_view)>
Outcome set_own_address(const Item& /*item*/, std::string_view address) {
  if (!env_equals("NETWORK_MODE", "STATIC")) {
    XdbgPutS(" This Command must append to static lan mode\n");
    return Outcome::explained;
  }
  if (check_ip_valid(address) == 0) return Outcome::refused;
  if (Store(address) != 0) return Outcome::not_stored;
  XdbgPutS("This change must be required rebooting!!!\n");
  return Outcome::changed;
}

Outcome set_address(const Item& item, std::string_view address) {
  return check_ip_valid(address) != 0 ? set_setting(item, address) : Outcome::refused;
}

EnvValue show_password(const Item& item) {
  return masked(show_setting(item));
}

template <auto Account, auto Field>
constexpr Kind kWebText = {[](const Item&) {
                             const std::string_view text = gw_config_record.*Account.*Field;
                             if (text.empty()) return EnvValue("  ");
                             return Field == &WebAccount::password ? masked(text) : EnvValue(text);
                           },
                           [](const Item&, std::string_view text) {
                             if (text.size() > kLongestWebText) return Outcome::refused;
                             gw_config_record.*Account.*Field = text;
                             return Outcome::changed;
                           }};

constexpr auto kAdmin = &ConfigRecord::web_admin;
constexpr auto kUser = &ConfigRecord::web_user;
constexpr const char* kStaticOnly = "[x.x.x.x]         (only static mode)";
constexpr const char* kDnsAddress = "[x.x.x.x]         (ip address for DNS)";

// clang-format off
constexpr Item kItems[] = {
    {"mac", {show_mac, set_mac}, "[xxxxxxxxxxxx]    (Mac Address"},
    {"type", {show_type, set_type}, "[nat|switch]", "NET_NAT_MODE"},
    {"mode", {show_mode, set_mode}, "[static|dhcp|pppd|ppps]", "NETWORK_MODE"},
    {"ip", {show_setting, set_own_address<set_ip_addr>}, kStaticOnly, "IPA", "192.168.100.10"},
    {"netmask", {show_setting, set_own_address<set_netmask>}, kStaticOnly, "SUBNET_MASK",
     "255.255.255.0"},
    {"gateway", {show_setting, set_own_address<set_gateway>}, kStaticOnly, "IPA_GATEWAY",
     "192.168.100.1"},
    {"dns1", {show_setting, set_address}, kDnsAddress, "DNS1", "0.0.0.0"},
    {"dns2", {show_setting, set_address}, kDnsAddress, "DNS2", "0.0.0.0"},
    {"adsl_id", kText, "[string]          (PPPoE User ID)", "ADSL_ID", "vorlish"},
    {"adsl_pass", {show_password, set_setting}, "[string]          (PPPoE User Password)",
     "ADSL_PASS", "vorlish"},
    {"web_admin_id", kWebText<kAdmin, &WebAccount::name>, "[string]          (WEB Admin ID)"},
    {"web_admin_pw", kWebText<kAdmin, &WebAccount::password>,
     "[string]          (WEB Admin Password)"},
    {"web_user_id", kWebText<kUser, &WebAccount::name>, "[string]          (WEB User ID)"},
    {"web_user_pw", kWebText<kUser, &WebAccount::password>,
     "[string]          (WEB User Password)"},
    {"ipv6", kSwitch<&ConfigRecord::ipv6>, "[0|off|1|on]      (IPV6)"},
    {"ipsec", kSwitch<&ConfigRecord::ipsec>, "[0|off|1|on]      (IPSEC)"},
};
// clang-format on

}  // namespace

constexpr Group kNetworkGroup = {"net", kItems, "[ NETWORK COMMAND ] \n", 15, print_link};

}  // namespace orv::show_set
