// The set-up of an IP add-on module: its settings are entered here, and the telephone then moves
// to the module's subnet for as long as the signalling client needs to hand them over.
#include <optional>
#include <utility>

#include "pform/application/core/application.h"
#include "pform/application/signalling/aom_setup.h"
#include "pform/application/signalling/events.h"
#include "pform/application/ui/menu/common_rows.h"
#include "pform/application/ui/menus.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/network.h"
#include "port/task.h"

namespace orv {

IpAomInfo g_IpAomInfoSet;

namespace {

constexpr base::Ipv4Address kSetupGateway{10, 0, 0, 1};
constexpr port::Ticks kStartTime = 250;

/// The telephone's own NETWORK_MODE, while it is on the module's subnet.
std::optional<EnvValue> own_mode;

void move_to(base::Ipv4Address address, base::Ipv4Address gateway) {
  port::ifAddrSet(wan_interface_name(), address);
  port::routeAdd({}, gateway);
}

void start_exchange() {
  if (!own_mode) own_mode = env_text("NETWORK_MODE");
  sys_setenv("NETWORK_MODE", "STATIC");
  move_to(kAomPhoneAddress, kSetupGateway);
  if (!std::exchange(aom_setup_start, true)) {
    appCreateKV();
    port::taskDelay(kStartTime);
  } else if (aom_setup_complete) {
    kp_report_message(KP_IP_AOM_SETUP_REQ);
  } else {
    port::printf("AOM setup processing !!\n");
  }
}

void return_home() {
  move_to(env_address("IPA").value_or(base::Ipv4Address{}),
          env_address("IPA_GATEWAY").value_or(base::Ipv4Address{}));
  if (const auto mode = std::exchange(own_mode, std::nullopt)) sys_setenv("NETWORK_MODE", *mode);
}

template <auto Field>
int keep(std::string_view text) {
  g_IpAomInfoSet.*Field = text;
  return 0;
}

/// Going back offers what was entered; going on offers the telephone's own value.
template <auto Field>
constexpr Step back_to(menu_state entry) {
  return {.to = entry, .input = +[] { return EnvValue(g_IpAomInfoSet.*Field); }};
}

template <std::uint8_t Mode>
void choose() {
  g_IpAomInfoSet.net_mode = Mode;
}

constexpr Step leave(const char* first_line, MenuAction after = nullptr) {
  return {.to = UIU_MENU_CONF_SET_NET_MODE,
          .item = 8,
          .first_line = first_line,
          .second_line = ">8. IP AOM SETUP",
          .after = after};
}

using Aom = IpAomInfo;

// clang-format off
constexpr Item IPAOM_SETUP[] = {
    {"1. MANUAL IP", {.to = UIU_MENU_CONF_SET_IPAOM_IP,   .before = choose<0>}},
    {"2. DHCP",      {.to = UIU_MENU_CONF_SET_IPAOM_DHCP, .before = choose<1>}},
};

constexpr ListScreen kLists[] = {
    {UIU_MENU_CONF_SET_IPAOM_NET_MODE, IPAOM_SETUP, leave("7. 802.1X")},
};

constexpr NoticeScreen kNotices[] = {
    {UIU_MENU_CONF_SET_IPAOM_START, "IP AOM SETUP START", "PRESS OK WHEN SELECTED",
     {UIU_MENU_CONF_SET_IPAOM_NET_MODE}, leave(" 7. 802.1X")},
    {UIU_MENU_CONF_SET_IPAOM_DHCP, "DHCP MODE SELECTED", "PRESS OK",
     {UIU_MENU_CONF_SET_IPAOM_SERVER_IP}, {UIU_MENU_CONF_SET_IPAOM_NET_MODE}},
    {UIU_MENU_CONF_SET_IPAOM_SETUP_FINISH, "IP AOM SETUP IS END", "PLEASE PRESS OK ",
     {.first_line = "Please Wait A Moment !!", .second_line = "Waiting AOM Response.....",
      .after = start_exchange}, {}},
    // The signalling client draws the result.
    {UIU_MENU_CONF_SET_IPAOM_RESULT, {}, {}, leave(" 7. 802.1X", return_home), {}},
};

constexpr EntryScreen kEntries[] = {
    address_entry(UIU_MENU_CONF_SET_IPAOM_IP, {"INPUT AOM IP ADDR & PRESS OK", kAddressTexts.refusal},
                  {[] { return EnvValue(kAomModuleAddress.text()); }, keep<&Aom::address>},
                  {UIU_MENU_CONF_SET_IPAOM_NETMASK}, {UIU_MENU_CONF_SET_IPAOM_NET_MODE}),
    address_entry(UIU_MENU_CONF_SET_IPAOM_NETMASK,
                  {"INPUT AOM NETMASK & PRESS OK", kNetmaskTexts.refusal},
                  {show_netmask, keep<&Aom::netmask>}, {UIU_MENU_CONF_SET_IPAOM_GATEWAY},
                  back_to<&Aom::address>(UIU_MENU_CONF_SET_IPAOM_IP)),
    address_entry(UIU_MENU_CONF_SET_IPAOM_GATEWAY,
                  {"INPUT AOM GATEWAY & PRESS OK", kGatewayTexts.refusal},
                  {show_gateway, keep<&Aom::gateway>}, {UIU_MENU_CONF_SET_IPAOM_SERVER_IP},
                  back_to<&Aom::netmask>(UIU_MENU_CONF_SET_IPAOM_NETMASK)),
    address_entry(UIU_MENU_CONF_SET_IPAOM_SERVER_IP, kServerTexts,
                  {kSetting<"SYSTEM_IP">.show, keep<&Aom::server>},
                  {UIU_MENU_CONF_SET_IPAOM_ID}, {UIU_MENU_CONF_SET_IPAOM_NET_MODE}),
    {UIU_MENU_CONF_SET_IPAOM_ID, "INPUT AOM ID", {kSetting<"PHONE_ID">.show, keep<&Aom::id>},
     Editor::digits, not_empty, "INVALID SYSTEM ID, RETRY", {UIU_MENU_CONF_SET_IPAOM_PASS},
     back_to<&Aom::server>(UIU_MENU_CONF_SET_IPAOM_SERVER_IP)},
    password({UIU_MENU_CONF_SET_IPAOM_PASS, "INPUT AOM PASSWORD",
              {kSetting<"PHONE_PASS">.show, keep<&Aom::password>}, Editor::digits, not_empty,
              "INVALID AOM PASSWORD, RETRY", {UIU_MENU_CONF_SET_IPAOM_PORT},
              back_to<&Aom::id>(UIU_MENU_CONF_SET_IPAOM_ID)}),
    {.state = UIU_MENU_CONF_SET_IPAOM_PORT, .title = "INPUT PORT NUM(HXR ONLY)",
     .value = {[] { return EnvValue("00000000"); }, keep<&Aom::port>},
     .editor = Editor::port_text, .valid = aom_port_valid, .refusal_text = "INVALID PORT, RETRY",
     .stored = {UIU_MENU_CONF_SET_IPAOM_SETUP_FINISH},
     .back = back_to<&Aom::password>(UIU_MENU_CONF_SET_IPAOM_PASS),
     .refusal = Refusal::typed_value},
};
// clang-format on

}  // namespace

constexpr Screens kModuleScreens{kLists, kNotices, kEntries};

}  // namespace orv
