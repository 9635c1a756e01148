// The configuration menu. A setting is stored at once, and takes effect at the next start.
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/menu/common_rows.h"
#include "pform/application/ui/menus.h"
#include "pform/models/model.h"

namespace orv {
namespace {

template <SettingName Prefix, EnvValue (*version)()>
EnvValue version_line() {
  return EnvValue::format("%s%s", Prefix.text, version().c_str());
}

bool is_static() {
  return env_equals("NETWORK_MODE", "STATIC");
}

bool is_dhcp() {
  return env_equals("NETWORK_MODE", "DHCP");
}

bool has_pc_port() {
  return model().has_pc_port;
}

EnvValue network_mode() {
  return is_dhcp() && env_equals("PNP_ENABLE", "TRUE") ? "PNP(DHCP)" : network_mode_name();
}

constexpr MenuValue kTftpServer{
    [] { return env_address("IPA_SVR") ? env_text("IPA_SVR") : "0.0.0.0"; },
    kSetting<"IPA_SVR">.set};

template <SettingName Name>
constexpr MenuValue kServerAddress{
    kSetting<Name>.show, [](std::string_view text) { return kSetting<Name>.set(ip_check(text)); }};

/// A telephone that is told its server no longer looks for one.
int set_primary_server(std::string_view text) {
  const int result = kServerAddress<"SYSTEM_IP">.set(text);
  sys_setenv("PNP_ENABLE", "FALSE");
  return result;
}

void upgrade() {
  if (kp_upgrade_by_tftp(env_text("IPA_SVR")) == 0) return menu_open(UIU_MENU_CONF_LOAD_UPGRADE);
  upgrade_param.busy = true;
  full_display_lcd("UPGRADE FINISHED", "NOW REBOOTING ...");
  reset_task_init();
}

void reset_to_factory() {
  full_display_lcd("FACTORY RESET NOW", "WAIT A MOMENT");
  menu_factory_reset();
  menu_open(UIU_MENU_CONF_TOP);
}

// clang-format off
constexpr Item BIC_TITLE[] = {
    {"1. SYSTEM EASY WIZARD",   {UIU_MENU_EASY_START}},
    {"2. SYSTEM INFORMATION",   {UIU_MENU_CONF_INFO}},
    {"3. NETWORK SETUP",        {UIU_MENU_CONF_NETWORK}},
    {"4. LOAD & UPGRADE SETUP", {UIU_MENU_CONF_LOAD_UPGRADE}},
    {"5. SYSTEM SERVER SETUP",  {UIU_MENU_CONF_SERVER}},
    {"6. PHONE SETUP",          {UIU_MENU_CONF_PHONE_SETUP}},
    {"7. FACTORY RESET",        {UIU_MENU_CONF_FACTORY_RESET}},
    {"8. REBOOT",               {UIU_MENU_CONF_REBOOT}},
};
constexpr Item SUB_TITLE_INFO[] = {
    {"1. VERSION INFO",     {UIU_MENU_CONF_INFO_VERSION}},
    {"2. NETWORK INFO",     {UIU_MENU_CONF_INFO_NETWORK}},
    {"3. LOAD OPTION",      {UIU_MENU_CONF_INFO_LOAD_OPTION}},
    {"4. MAC ADDRESS INFO", {UIU_MENU_CONF_INFO_MAC_ADDRESS}},
};
constexpr Item SMALL_TITLE_VERSION_INFO[] = {
    {"1. BOOTROM VERSION",  {UIU_MENU_CONF_INFO_BOOTROM_VERSION}},
    {"2. SOFTWARE VERSION", {UIU_MENU_CONF_INFO_SOFTWARE_VERSION}},
    {"3. DSP VERSION",      {UIU_MENU_CONF_INFO_DSP_VERSION}},
    {"4. HARDWARE VERSION", {UIU_MENU_CONF_INFO_HARDWARE_VERSION}},
};
constexpr Item SMALL_TITLE_NETWORK_INFO[] = {
    {"1. NETWORK MODE INFO", {UIU_MENU_CONF_INFO_NETWORK_MODE}},
    {"2. IP ADDRESS INFO",   {UIU_MENU_CONF_INFO_IP_ADDRESS}},
    {"3. NETMASK INFO",      {UIU_MENU_CONF_INFO_NETMASK}},
    {"4. GATEWAY INFO",      {UIU_MENU_CONF_INFO_GATEWAY}},
};
constexpr Item kModeItem{"1. NETWORK MODE SETUP", {UIU_MENU_CONF_SET_NET_MODE}};
constexpr Item SUB_TITLE_SET_NET_STATIC[] = {
    kModeItem,
    {"2. IP ADDRESS SETUP", {UIU_MENU_CONF_SET_IP_ADDRESS}},
    {"3. NETMASK SETUP",    {UIU_MENU_CONF_SET_NETMASK}},
    {"4. GATEWAY SETUP",    {UIU_MENU_CONF_SET_GATEWAY}},
};
constexpr Item SUB_TITLE_SET_NET_DHCP[] = {kModeItem};
constexpr Item SUB_TITLE_SET_NET_PPPOE[] = {
    kModeItem,
    {"2. PPPoE ID SETUP",   {UIU_MENU_CONF_SET_PPPOE_ID}},
    {"3. PPPoE PASS SETUP", {UIU_MENU_CONF_SET_PPPOE_PASS}},
};
constexpr Item SMALL_TITLE_SET_NET_MODE[] = {
    {"1. MANUAL IP", {.to = UIU_MENU_CONF_SET_NET_STATIC_SELECTED, .before = choose_static_address}},
    {"2. DHCP",      {.to = UIU_MENU_CONF_SET_NET_DHCP_SELECTED,   .before = choose_dhcp}},
    {"3. PPPoE",     {.to = UIU_MENU_CONF_SET_NET_PPPOE_SELECTED,  .before = choose_pppoe}},
    {"4. VLAN(LAN <--> Phone)", {UIU_MENU_CONF_VLAN_LAN2VIRT}},
    {"5. VLAN(LAN <--> PC)",    {UIU_MENU_CONF_VLAN_LAN2PC}},
    {"6. TOS",                  {UIU_MENU_CONF_SET_TOS}},
    {"7. 802.1X",               {UIU_MENU_CONF_802_1X}},
    {"8. IP AOM SETUP",         {UIU_MENU_CONF_SET_IPAOM_START}},
};
constexpr Item SUB_TITLE_SET_NET_VLAN_LAN[] = {
    {"1. VLAN En/Disable", {UIU_MENU_CONF_SET_VLAN_LAN2VIRT_ENABLE}},
    {"2. VLAN ID",         {UIU_MENU_CONF_SET_VLAN_LAN2VIRT_ID}},
    {"3. VLAN Priority",   {UIU_MENU_CONF_SET_VLAN_LAN2VIRT_PRI}},
};
constexpr Item SUB_TITLE_SET_NET_VLAN_PC[] = {
    {"1. VLAN En/Disable", {UIU_MENU_CONF_SET_VLAN_LAN2PC_ENABLE}},
    {"2. VLAN ID",         {UIU_MENU_CONF_SET_VLAN_LAN2PC_ID}},
    {"3. VLAN Priority",   {UIU_MENU_CONF_SET_VLAN_LAN2PC_PRI}},
};
constexpr Item SUB_TITLE_SET_NET_802_1X[] = {
    {"1. 802.1X En/Disable", {UIU_MENU_CONF_SET_802_1X_ENABLE}},
    {"2. 802.1X ID",         {UIU_MENU_CONF_SET_802_1X_ID}},
    {"3. 802.1X PASSWORD",   {UIU_MENU_CONF_SET_802_1X_PASS}},
};
constexpr Item SUB_TITLE_SET_LOAD_UPGRADE[] = {
    {"1. UPGRADE TFTP SERVER", {UIU_MENU_CONF_SET_TFTP_SERVER}},
    {"2. UPGRADE START",       {UIU_MENU_CONF_UPGRADE_START}},
};
constexpr Item SUB_TITLE_SET_SERVER[] = {
    {"1. PRIMARY SERVER SETUP", {UIU_MENU_CONF_SERVER1}},
    {"2. SECONDARY 1st. SETUP", {UIU_MENU_CONF_SERVER2}},
    {"3. SECONDARY 2nd. SETUP", {UIU_MENU_CONF_SERVER3}},
    {"4. SECONDARY 3rd. SETUP", {UIU_MENU_CONF_SERVER4}},
};
constexpr Item SUB_TITLE_SET_SERVER_1[] = {
    {"1. PRIMARY SERVER IP",   {UIU_MENU_CONF_SET_SERVER1_IP}},
    {"2. PRIMARY SERVER ID",   {UIU_MENU_CONF_SET_SERVER1_ID}},
    {"3. PRIMARY SERVER PASS", {UIU_MENU_CONF_SET_SERVER1_PASS}},
};
constexpr Item SUB_TITLE_SET_SERVER_2[] = {
    {"1. SECONDARY 1st. IP",   {UIU_MENU_CONF_SET_SERVER2_IP}},
    {"2. SECONDARY 1st. ID",   {UIU_MENU_CONF_SET_SERVER2_ID}},
    {"3. SECONDARY 1st. PASS", {UIU_MENU_CONF_SET_SERVER2_PASS}},
};
constexpr Item SUB_TITLE_SET_SERVER_3[] = {
    {"1. SECONDARY 2nd. IP",   {UIU_MENU_CONF_SET_SERVER3_IP}},
    {"2. SECONDARY 2nd. ID",   {UIU_MENU_CONF_SET_SERVER3_ID}},
    {"3. SECONDARY 2nd. PASS", {UIU_MENU_CONF_SET_SERVER3_PASS}},
};
constexpr Item SUB_TITLE_SET_SERVER_4[] = {
    {"1. SECONDARY 3rd. IP",   {UIU_MENU_CONF_SET_SERVER4_IP}},
    {"2. SECONDARY 3rd. ID",   {UIU_MENU_CONF_SET_SERVER4_ID}},
    {"3. SECONDARY 3rd. PASS", {UIU_MENU_CONF_SET_SERVER4_PASS}},
};
constexpr Item kPhoneSetup[] = {{"1. IDLE MODE", {UIU_MENU_CONF_PHONE_SETUP_IDLE_MODE}}};
constexpr Item kFactoryReset[] = {{"1. FACTORY RESET", {.after = reset_to_factory}}};
constexpr Item kRebootItem[] = {{"1. REBOOT", kReboot}};

// Each names the list to go back to, and its own item there.
constexpr ListScreen kLists[] = {
    {UIU_MENU_CONF_TOP,           BIC_TITLE,                  {}},
    {UIU_MENU_CONF_INFO,          SUB_TITLE_INFO,             {UIU_MENU_CONF_TOP, 2}},
    {UIU_MENU_CONF_INFO_VERSION,  SMALL_TITLE_VERSION_INFO,   {UIU_MENU_CONF_INFO, 1}},
    {UIU_MENU_CONF_INFO_NETWORK,  SMALL_TITLE_NETWORK_INFO,   {UIU_MENU_CONF_INFO, 2}},
    {UIU_MENU_CONF_NETWORK,       SUB_TITLE_SET_NET_STATIC,   {UIU_MENU_CONF_TOP, 3}, is_static},
    {UIU_MENU_CONF_NETWORK,       SUB_TITLE_SET_NET_DHCP,     {UIU_MENU_CONF_TOP, 3}, is_dhcp},
    {UIU_MENU_CONF_NETWORK,       SUB_TITLE_SET_NET_PPPOE,    {UIU_MENU_CONF_TOP, 3}},
    {UIU_MENU_CONF_SET_NET_MODE,  SMALL_TITLE_SET_NET_MODE,   {UIU_MENU_CONF_NETWORK, 1}},
    {UIU_MENU_CONF_VLAN_LAN2VIRT, SUB_TITLE_SET_NET_VLAN_LAN, {UIU_MENU_CONF_SET_NET_MODE, 4}},
    {UIU_MENU_CONF_VLAN_LAN2PC,   SUB_TITLE_SET_NET_VLAN_PC,  {UIU_MENU_CONF_SET_NET_MODE, 5},
     has_pc_port},
    {UIU_MENU_CONF_802_1X,        SUB_TITLE_SET_NET_802_1X,   {UIU_MENU_CONF_SET_NET_MODE, 7}},
    {UIU_MENU_CONF_LOAD_UPGRADE,  SUB_TITLE_SET_LOAD_UPGRADE, {UIU_MENU_CONF_TOP, 4}},
    {UIU_MENU_CONF_SERVER,        SUB_TITLE_SET_SERVER,
     {.to = UIU_MENU_CONF_TOP, .item = 5, .second_line = " 6. FACTORY RESET"}},
    {UIU_MENU_CONF_SERVER1,       SUB_TITLE_SET_SERVER_1,     {UIU_MENU_CONF_SERVER, 1}},
    {UIU_MENU_CONF_SERVER2,       SUB_TITLE_SET_SERVER_2,     {UIU_MENU_CONF_SERVER, 2}},
    {UIU_MENU_CONF_SERVER3,       SUB_TITLE_SET_SERVER_3,     {UIU_MENU_CONF_SERVER, 3}},
    {UIU_MENU_CONF_SERVER4,       SUB_TITLE_SET_SERVER_4,     {UIU_MENU_CONF_SERVER, 4}},
    {UIU_MENU_CONF_PHONE_SETUP,   kPhoneSetup,
     {.to = UIU_MENU_CONF_TOP, .item = 6, .second_line = "7. FACTORY RESET"}},
    {UIU_MENU_CONF_FACTORY_RESET, kFactoryReset,              {UIU_MENU_CONF_TOP, 7}},
    {UIU_MENU_CONF_REBOOT,        kRebootItem,                {UIU_MENU_CONF_TOP, 8}},
};

/// A notice that is left the same way by every key that leaves it.
constexpr NoticeScreen info(menu_state state, MenuText title, MenuText value, Step leave) {
  return {state, title, value, leave, leave};
}

constexpr NoticeScreen kNotices[] = {
    info(UIU_MENU_CONF_INFO_BOOTROM_VERSION, "BOOTROM VERSION",
         version_line<"VERSION ", get_versioninfo_bootrom>, {UIU_MENU_CONF_INFO_VERSION, 1}),
    info(UIU_MENU_CONF_INFO_SOFTWARE_VERSION, "SOFTWARE VERSION",
         version_line<"VER. ", running_version>, {UIU_MENU_CONF_INFO_VERSION, 2}),
    info(UIU_MENU_CONF_INFO_DSP_VERSION, "DSP VERSION",
         version_line<"VERSION ", get_versioninfo_dsp>, {UIU_MENU_CONF_INFO_VERSION, 3}),
    info(UIU_MENU_CONF_INFO_HARDWARE_VERSION, "HARDWARE VERSION",
         version_line<"VERSION ", get_versioninfo_hw>, {UIU_MENU_CONF_INFO_VERSION, 4}),
    info(UIU_MENU_CONF_INFO_NETWORK_MODE, "SYSTEM NETWORK MODE", network_mode,
         {UIU_MENU_CONF_INFO_NETWORK, 1}),
    info(UIU_MENU_CONF_INFO_IP_ADDRESS, "SYSTEM IP ADDRESS", show_ip_addr,
         {UIU_MENU_CONF_INFO_NETWORK, 2}),
    info(UIU_MENU_CONF_INFO_NETMASK, "SYSTEM NETMASK", show_netmask,
         {UIU_MENU_CONF_INFO_NETWORK, 3}),
    info(UIU_MENU_CONF_INFO_GATEWAY, "SYSTEM GATEWAY", show_gateway,
         {UIU_MENU_CONF_INFO_NETWORK, 4}),
    info(UIU_MENU_CONF_INFO_LOAD_OPTION, "SYSTEM LOAD OPTION", "FILE SYSTEM BOOT",
         {UIU_MENU_CONF_INFO, 3}),
    info(UIU_MENU_CONF_INFO_MAC_ADDRESS, "SYSTEM MAC ADDRESS", get_macaddrinfo,
         {UIU_MENU_CONF_INFO, 4}),
    info(UIU_MENU_CONF_SET_NET_STATIC_SELECTED, "MANUAL IP NETWORK", "SELECTED",
         {UIU_MENU_CONF_SET_NET_MODE, 1}),
    info(UIU_MENU_CONF_SET_NET_DHCP_SELECTED, "DHCP NETWORK", "SELECTED",
         {UIU_MENU_CONF_SET_NET_MODE, 2}),
    info(UIU_MENU_CONF_SET_NET_PPPOE_SELECTED, "PPPoE NETWORK", "SELECTED",
         {.to = UIU_MENU_CONF_SET_NET_MODE, .item = 3, .second_line = " 4. VLAN(LAN Port)"}),
    // Where there is no PC port, this stands in for the list.
    info(UIU_MENU_CONF_VLAN_LAN2PC, "Not Support PC Port", "Press speaker",
         {UIU_MENU_CONF_SET_NET_MODE, 5}),
    {UIU_MENU_CONF_UPGRADE_START, "PLEASE PRESS OK BUTTON", "FOR UPGRADE NEW IMAGE",
     {.first_line = "NOW UPGRADE START !!!", .second_line = "PLEASE WAIT", .after = upgrade},
     {UIU_MENU_CONF_LOAD_UPGRADE, 1}},
};

// The entries of the two VLAN lists, and of the four server lists.

constexpr EntryScreen vlan_switch(menu_state state, MenuValue value, menu_state list) {
  return {state, "Enable(1)/Disable(0)", value, Editor::spaced, vlan_on_valid,
          "INVALID VALUE, RETRY", {list, 1}};
}

constexpr EntryScreen vlan_id(menu_state state, MenuValue value, menu_state list) {
  return {state, "ID(2 - 4094)", value, Editor::spaced, vlan_id_valid, "INVALID ID, RETRY",
          {list, 2}};
}

constexpr EntryScreen vlan_priority(menu_state state, MenuValue value, menu_state list) {
  return {state, "Priority(0 - 7)", value, Editor::spaced, vlan_priority_valid,
          "INVALID PRIORITY, RETRY", {list, 3}};
}

constexpr EntryScreen server_ip(menu_state state, const char* title, MenuValue value,
                                menu_state list) {
  return address_entry(state, {title, "INVALID SERVER IP, RETRY"}, value, {list, 1});
}

constexpr EntryScreen server_id(menu_state state, const char* title, MenuValue value,
                                menu_state list) {
  return {state, title, value, Editor::digits, not_empty, "INVALID SERVER ID, RETRY", {list, 2}};
}

constexpr EntryScreen server_pass(menu_state state, const char* title, MenuValue value,
                                  menu_state list) {
  return server_password_entry(state, title, value, {list, 3});
}

constexpr const char* kInvalidValue = "INVALID Value, RETRY";

constexpr EntryScreen kEntries[] = {
    pppoe_id_entry(UIU_MENU_CONF_SET_PPPOE_ID, {UIU_MENU_CONF_NETWORK, 2}),
    pppoe_password_entry(UIU_MENU_CONF_SET_PPPOE_PASS, {UIU_MENU_CONF_NETWORK, 3}),
    address_entry(UIU_MENU_CONF_SET_IP_ADDRESS, kAddressTexts, kOwnAddress,
                  {UIU_MENU_CONF_NETWORK, 2}),
    address_entry(UIU_MENU_CONF_SET_NETMASK, kNetmaskTexts, kNetmask, {UIU_MENU_CONF_NETWORK, 3}),
    address_entry(UIU_MENU_CONF_SET_GATEWAY, kGatewayTexts, kGateway, {UIU_MENU_CONF_NETWORK, 4}),

    vlan_switch(UIU_MENU_CONF_SET_VLAN_LAN2VIRT_ENABLE, kSetting<"VLAN_ENABLE_LAN2VIRT">,
                UIU_MENU_CONF_VLAN_LAN2VIRT),
    vlan_id(UIU_MENU_CONF_SET_VLAN_LAN2VIRT_ID, kSetting<"VLAN_ID_LAN2VIRT">,
            UIU_MENU_CONF_VLAN_LAN2VIRT),
    vlan_priority(UIU_MENU_CONF_SET_VLAN_LAN2VIRT_PRI, kSetting<"VLAN_PRI_LAN2VIRT">,
                  UIU_MENU_CONF_VLAN_LAN2VIRT),
    vlan_switch(UIU_MENU_CONF_SET_VLAN_LAN2PC_ENABLE, kSetting<"VLAN_ENABLE_LAN2PC">,
                UIU_MENU_CONF_VLAN_LAN2PC),
    vlan_id(UIU_MENU_CONF_SET_VLAN_LAN2PC_ID, kSetting<"VLAN_ID_LAN2PC">,
            UIU_MENU_CONF_VLAN_LAN2PC),
    vlan_priority(UIU_MENU_CONF_SET_VLAN_LAN2PC_PRI, kSetting<"VLAN_PRI_LAN2PC">,
                  UIU_MENU_CONF_VLAN_LAN2PC),
    {UIU_MENU_CONF_SET_TOS, "INPUT TOS VALUE", kSetting<"TOS_VALUE">, Editor::digits, tos_valid,
     "INVALID TOS VALUE, RETRY",
     {.to = UIU_MENU_CONF_SET_NET_MODE, .item = 6, .second_line = "7. 802.1X"}},

    {UIU_MENU_CONF_SET_802_1X_ENABLE, "802.1X En(1)/Disable(0)", kSetting<"8021X_ENABLE">,
     Editor::dotless_text, enable_802_1x_valid, kInvalidValue, {UIU_MENU_CONF_802_1X, 1}},
    {UIU_MENU_CONF_SET_802_1X_ID, "802.1X ID", kSetting<"8021X_ID">,
     Editor::text, not_empty, kInvalidValue, {UIU_MENU_CONF_802_1X, 2}},
    password({UIU_MENU_CONF_SET_802_1X_PASS, "802.1X PASSWORD", kSetting<"8021X_PWD">,
              Editor::text, not_empty, kInvalidValue, {UIU_MENU_CONF_802_1X, 3}}),

    address_entry(UIU_MENU_CONF_SET_TFTP_SERVER,
                  {"INPUT TFTP SVR IP ADDR", "INVALID TFTP ADDR RETRY"}, kTftpServer,
                  {UIU_MENU_CONF_LOAD_UPGRADE, 1}),

    address_entry(UIU_MENU_CONF_SET_SERVER1_IP, {"INPUT PRIMARY SERVER IP", kServerTexts.refusal},
                  {kSetting<"SYSTEM_IP">.show, set_primary_server}, {UIU_MENU_CONF_SERVER1, 1}),
    server_id(UIU_MENU_CONF_SET_SERVER1_ID, "INPUT PRIMARY SERVER ID",
              kSetting<"PHONE_ID">, UIU_MENU_CONF_SERVER1),
    server_pass(UIU_MENU_CONF_SET_SERVER1_PASS, "INPUT PRIMARY SERVER PASS",
                kSetting<"PHONE_PASS">, UIU_MENU_CONF_SERVER1),
    server_ip(UIU_MENU_CONF_SET_SERVER2_IP, "INPUT SECONDARY 1st IP",
              kServerAddress<"SYSTEM_IP_2">, UIU_MENU_CONF_SERVER2),
    server_id(UIU_MENU_CONF_SET_SERVER2_ID, "INPUT SECONDARY 1st ID",
              kSetting<"PHONE_ID_2">, UIU_MENU_CONF_SERVER2),
    server_pass(UIU_MENU_CONF_SET_SERVER2_PASS, "INPUT SECONDARY 1st PASS",
                kSetting<"PHONE_PASS_2">, UIU_MENU_CONF_SERVER2),
    server_ip(UIU_MENU_CONF_SET_SERVER3_IP, "INPUT SECONDARY 2nd IP",
              kServerAddress<"SYSTEM_IP_3">, UIU_MENU_CONF_SERVER3),
    server_id(UIU_MENU_CONF_SET_SERVER3_ID, "INPUT SECONDARY 2nd ID",
              kSetting<"PHONE_ID_3">, UIU_MENU_CONF_SERVER3),
    server_pass(UIU_MENU_CONF_SET_SERVER3_PASS, "INPUT SECONDARY 2nd PASS",
                kSetting<"PHONE_PASS_3">, UIU_MENU_CONF_SERVER3),
    server_ip(UIU_MENU_CONF_SET_SERVER4_IP, "INPUT SECONDARY 3rd IP",
              kServerAddress<"SYSTEM_IP_4">, UIU_MENU_CONF_SERVER4),
    server_id(UIU_MENU_CONF_SET_SERVER4_ID, "INPUT SECONDARY 3rd ID",
              kSetting<"PHONE_ID_4">, UIU_MENU_CONF_SERVER4),
    server_pass(UIU_MENU_CONF_SET_SERVER4_PASS, "INPUT SECONDARY 3rd PASS",
                kSetting<"PHONE_PASS_4">, UIU_MENU_CONF_SERVER4),

    {.state = UIU_MENU_CONF_PHONE_SETUP_IDLE_MODE, .title = "IDLE MODE En(1)/Dis(0)",
     .value = kSetting<"HOTDESK_MODE">, .editor = Editor::dotless_text, .valid = idlemode_valid,
     .refusal_text = kInvalidValue, .stored = {UIU_MENU_CONF_PHONE_SETUP},
     .refusal = Refusal::nothing},
};
// clang-format on

}  // namespace

constexpr Screens kConfigurationScreens{kLists, kNotices, kEntries};

}  // namespace orv
