// The group "net".
#include <algorithm>
#include <array>

#include "base/address.h"
#include "pform/application/core/commands/groups.h"
#include "pform/application/core/commands/items.h"
#include "pform/application/ui/menu/settings.h"
#include "pform/bsp/ethernet/link.h"
#include "pform/bsp/own_address.h"

namespace orv {
namespace show_set {
namespace {

constexpr std::size_t kLongestWebText = 19;
constexpr Choice<std::string_view> kModes[] = {
    {"static", "STATIC"}, {"dhcp", "DHCP"}, {"pppd", "PPPD"}, {"ppps", "PPPS"}};

Shown show_mac(const Item& /*item*/) {
  const auto mac = hwu_get_mac_address().bytes;
  return EnvValue::format("%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                          mac[5]);
}

/// Twelve hexadecimal digits, stored with colons between the bytes.
Outcome set_mac(const Item& /*item*/, std::string_view digits) {
  constexpr std::size_t kDigits = 12;
  if (digits.size() != kDigits) return Outcome::refused;
  const EnvValue text = EnvValue::format("%c%c:%c%c:%c%c:%c%c:%c%c:%c%c", digits[0], digits[1],
                                         digits[2], digits[3], digits[4], digits[5], digits[6],
                                         digits[7], digits[8], digits[9], digits[10], digits[11]);
  // A text that is no address would leave the telephone without one at its next start.
  return base::MacAddress::parse(text) ? stored(hwu_set_mac_address(text)) : Outcome::refused;
}

Shown show_type(const Item& item) {
  if (env_equals(item.key, "TRUE")) return "NAT";
  if (!env_equals(item.key, "FALSE")) sys_setenv(item.key, "FALSE");
  return "SWITCH";
}

Outcome set_type(const Item& item, std::string_view word) {
  constexpr std::size_t kLongestWord = 6;  // "SWITCH"
  if (word.size() > kLongestWord) return Outcome::refused;
  std::array<char, kLongestWord> copy{};
  const std::span upper(copy.data(), word.size());
  std::ranges::copy(word, upper.begin());
  str_upr(upper);
  const std::string_view type(upper.data(), upper.size());
  if (type != "NAT" && type != "SWITCH") return Outcome::refused;
  return set_setting(item, type == "NAT" ? "TRUE" : "FALSE");
}

Shown show_mode(const Item& item) {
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

/// Each also rewrites the boot lines.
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

Shown show_password(const Item& item) {
  return masked(show_setting(item).text);
}

template <auto Account, auto Field>
constexpr Kind kWebText = {[](const Item&) -> Shown {
                             const std::string_view text = gw_config_record.*Account.*Field;
                             if (text.empty()) return "  ";
                             return Field == &WebAccount::password ? masked(text) : EnvValue(text);
                           },
                           [](const Item&, std::string_view text) {
                             if (text.size() > kLongestWebText) return Outcome::refused;
                             gw_config_record.*Account.*Field = text;
                             return Outcome::changed;
                           }};

constexpr auto kAdmin = &ConfigRecord::web_admin;
constexpr auto kUser = &ConfigRecord::web_user;

// clang-format off
constexpr Item kItems[] = {
    {"mac", {show_mac, set_mac},
     " set net    mac            [xxxxxxxxxxxx]    (Mac Address",
     "show net    mac            :  %s"},
    {"type", {show_type, set_type},
     " set net    type           [nat|switch]",
     "show net    type           :  %s", "NET_NAT_MODE"},
    {"mode", {show_mode, set_mode},
     " set net    mode           [static|dhcp|pppd|ppps]",
     "show net    mode           :  %s", "NETWORK_MODE"},
    {"ip", {show_setting, set_own_address<set_ip_addr>},
     " set net    ip             [x.x.x.x]         (only static mode)",
     "show net    ip             :  %s", "IPA", "192.168.100.10"},
    {"netmask", {show_setting, set_own_address<set_netmask>},
     " set net    netmask        [x.x.x.x]         (only static mode)",
     "show net    netmask        :  %s", "SUBNET_MASK", "255.255.255.0"},
    {"gateway", {show_setting, set_own_address<set_gateway>},
     " set net    gateway        [x.x.x.x]         (only static mode)",
     "show net    gateway        :  %s", "IPA_GATEWAY", "192.168.100.1"},
    {"dns1", {show_setting, set_address},
     " set net    dns1           [x.x.x.x]         (ip address for DNS)",
     "show net    dns1           :  %s", "DNS1", "0.0.0.0"},
    {"dns2", {show_setting, set_address},
     " set net    dns2           [x.x.x.x]         (ip address for DNS)",
     "show net    dns2           :  %s", "DNS2", "0.0.0.0"},
    {"adsl_id", kText,
     " set net    adsl_id        [string]          (PPPoE User ID)",
     "show net    adsl_id        :  %s", "ADSL_ID", "vorlish"},
    {"adsl_pass", {show_password, set_setting},
     " set net    adsl_pass      [string]          (PPPoE User Password)",
     "show net    adsl_pass      :  %s", "ADSL_PASS", "vorlish"},
    {"web_admin_id", kWebText<kAdmin, &WebAccount::name>,
     " set net    web_admin_id   [string]          (WEB Admin ID)",
     "show net    web_admin_id   :  %s"},
    {"web_admin_pw", kWebText<kAdmin, &WebAccount::password>,
     " set net    web_admin_pw   [string]          (WEB Admin Password)",
     "show net    web_admin_pw   :  %s"},
    {"web_user_id", kWebText<kUser, &WebAccount::name>,
     " set net    web_user_id    [string]          (WEB User ID)",
     "show net    web_user_id    :  %s"},
    {"web_user_pw", kWebText<kUser, &WebAccount::password>,
     " set net    web_user_pw    [string]          (WEB User Password)",
     "show net    web_user_pw    :  %s"},
    {"ipv6", kSwitch<&ConfigRecord::ipv6>,
     " set net    ipv6           [0|off|1|on]      (IPV6)",
     "show net    ipv6           :  %s"},
    {"ipsec", kSwitch<&ConfigRecord::ipsec>,
     " set net    ipsec          [0|off|1|on]      (IPSEC)",
     "show net    ipsec          :  %s"},
};
// clang-format on

constexpr Group kGroup = {kItems, "[ NETWORK COMMAND ] ", "use 'set net' command",
                          network_cmd_usage};

}  // namespace
}  // namespace show_set

int network_cmd_show() {
  const bool up = (eimLinkConfigShow(0) & kLanLinkUp) != 0;
  XdbgPutS(up ? "Netwrok Status             :  CONNECTED\n"
              : "Netwrok Status             :  NOT CONNECTED\n");
  show_set::list_items(show_set::kGroup);
  return 0;
}

int network_cmd_set(dbg_args words) {
  return show_set::set_item(show_set::kGroup, words);
}

int network_cmd_usage() {
  return show_set::print_usage(show_set::kGroup);
}

}  // namespace orv
