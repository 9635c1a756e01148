// The easy wizard: network mode, addresses or account, call server, and a reboot.
#include "pform/application/ui/menu/common_rows.h"
#include "pform/models/model.h"

namespace orv {
namespace {

EnvValue reboot_prompt() {
  return model().menu_keys.reboot_prompt;
}

// clang-format off
constexpr Item EASY_SETUP[] = {
    {"1. MANUAL IP",            {.to = UIU_MENU_EASY_IP_ADDRESS,    .before = choose_static_address}},
    {"2. DHCP",                 {.to = UIU_MENU_EASY_DHCP_SELECTED, .before = choose_dhcp}},
    {"3. PPPoE",                {.to = UIU_MENU_EASY_PPPOE_ID,      .before = choose_pppoe}},
    {"4. Plug and Play (DHCP)", {.to = UIU_MENU_EASY_PNP_SELECTED,  .before = choose_plug_and_play}},
};

constexpr ListScreen kLists[] = {{UIU_MENU_EASY_NET_MODE, EASY_SETUP, {UIU_MENU_CONF_TOP}}};

// Each row ends with the screen after it and the screen before it.
constexpr NoticeScreen kNotices[] = {
    {UIU_MENU_EASY_START, "SYSTEM EASY SETUP START", "PRESS OK WHEN SELECTED",
     {UIU_MENU_EASY_NET_MODE}, {UIU_MENU_CONF_TOP}},
    {UIU_MENU_EASY_DHCP_SELECTED, "DHCP MODE SELECTED", "PRESS OK",
     {UIU_MENU_EASY_SERVER_IP}, {UIU_MENU_EASY_NET_MODE}},
    {UIU_MENU_EASY_PNP_SELECTED, "PNP(DHCP) MODE SELECTED", "PRESS OK",
     {UIU_MENU_EASY_END}, {UIU_MENU_EASY_NET_MODE}},
    {UIU_MENU_EASY_END, "EASY INSTALL IS END", reboot_prompt, kReboot, {}},
};

constexpr EntryScreen kEntries[] = {
    address_entry(UIU_MENU_EASY_IP_ADDRESS, kAddressTexts, kOwnAddress,
                  {UIU_MENU_EASY_NETMASK}, {UIU_MENU_EASY_NET_MODE}),
    address_entry(UIU_MENU_EASY_NETMASK, kNetmaskTexts, kNetmask,
                  {UIU_MENU_EASY_GATEWAY}, {UIU_MENU_EASY_IP_ADDRESS}),
    address_entry(UIU_MENU_EASY_GATEWAY, kGatewayTexts, kGateway,
                  {UIU_MENU_EASY_SERVER_IP}, {UIU_MENU_EASY_NETMASK}),
    pppoe_id_entry(UIU_MENU_EASY_PPPOE_ID, {UIU_MENU_EASY_PPPOE_PASS}, {UIU_MENU_EASY_NET_MODE}),
    pppoe_password_entry(UIU_MENU_EASY_PPPOE_PASS,
                         {UIU_MENU_EASY_SERVER_IP}, {UIU_MENU_EASY_PPPOE_ID}),
    address_entry(UIU_MENU_EASY_SERVER_IP, kServerTexts, kSetting<"SYSTEM_IP">,
                  {UIU_MENU_EASY_SERVER_ID}, {UIU_MENU_EASY_NET_MODE}),
    {UIU_MENU_EASY_SERVER_ID, "INPUT SYSTEM ID", kSetting<"PHONE_ID">, Editor::digits, not_empty,
     "INVALID SYSTEM ID, RETRY", {UIU_MENU_EASY_SERVER_PASS}, {UIU_MENU_EASY_SERVER_IP}},
    server_password_entry(UIU_MENU_EASY_SERVER_PASS, "INPUT SYSTEM PASSWORD", kSetting<"PHONE_PASS">,
                          {UIU_MENU_EASY_END}, {UIU_MENU_EASY_SERVER_ID}),
};
// clang-format on

}  // namespace

constexpr Screens kWizardScreens{kLists, kNotices, kEntries};

}  // namespace orv
