// The menus and screens of the developer's set-up menu.
#include "pform/application/ui/setup_menu/tree.h"

#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/menu/common_rows.h"
#include "port/task.h"

namespace orv {
namespace {

using enum LineEditor::Kind;

// Constant screens are chained by `next` and `previous`, and item tables hang them under the menus
// that the navigation walks. In the wizard, the static, DHCP and PPPoE branches each store their
// network mode and meet at the server screen, then go on to the system ID, the password and a
// reboot. The other items are single screens that return to their menu on OK. Chains and menus are
// mostly written last part first, so that an address can be taken of something already declared.
constexpr port::Ticks kPauseBeforeReboot = 500;

void reboot_soon(std::string_view reason) {
  // The pause comes before the reset, so that a message just drawn, such as the wizard's, can
  // still be read.
  port::taskDelay(kPauseBeforeReboot);
  reset_reason(reason);
}

void finish_wizard() {
  full_display_lcd("Please Wait A Moment !!", "Now rebooting.....");
  reboot_soon("Esay Wizard");
}

void upgrade() {
  // The address comes from the setting that the TFTP Server Setup item edits. A result of 0 skips
  // the reset, and the user is then back in the menu.
  if (kp_upgrade_by_tftp(env_text("IPA_SVR")) != 0) reset_reason("Upgrade");
}

/// The wizard's screens lead both ways, so some are named before they are defined.
extern const SetupScreen setup_easysetup_manual_ip;
// Only the addresses of these screens are needed early, and an address is a constant expression
// even before the `constexpr` definition further down.
extern const SetupScreen kEasyNetmask;
extern const SetupScreen setup_easysetup_pppoe_id;
extern const SetupScreen kEasyId;

// clang-format off
constexpr SetupScreen kEasyEnd{
    .prompt = "EASY INSTALL IS END", .note = "PLEASE PRESS OK FOR REBOOT", .action = finish_wizard};
// The end key goes back to the ID, but from the ID it leaves the wizard, as that screen has no
// `previous`.
constexpr SetupScreen kEasyPassword{
    .prompt = "INPUT SYSTEM PASSWORD", .editor = number, .value = kSetting<"PHONE_PASS">,
    .secret = true, .next = &kEasyEnd, .previous = &kEasyId};
constexpr SetupScreen kEasyId{
    .prompt = "INPUT SYSTEM ID", .editor = number, .value = kSetting<"PHONE_ID">,
    .next = &kEasyPassword};
// Three branches lead here: the gateway, the DHCP notice and the PPPoE password. One `previous`
// could not suit them all, so the end key returns to the menu.
constexpr SetupScreen kEasyServer{
    .prompt = kServerTexts.title, .editor = address, .value = kSetting<"SYSTEM_IP">,
    .valid = ip_valid, .next = &kEasyId};
// From here the end key steps back through the netmask to the address, and reopening the address
// screen stores STATIC again.
constexpr SetupScreen kEasyGateway{
    .prompt = kGatewayTexts.title, .editor = address, .value = kGateway, .valid = ip_valid,
    .next = &kEasyServer, .previous = &kEasyNetmask};
constexpr SetupScreen kEasyNetmask{
    .prompt = kNetmaskTexts.title, .editor = address, .value = kNetmask, .valid = ip_valid,
    .next = &kEasyGateway, .previous = &setup_easysetup_manual_ip};
constexpr SetupScreen setup_easysetup_manual_ip{
    .prompt = kAddressTexts.title, .network_mode = "STATIC", .editor = address,
    .value = kOwnAddress, .valid = ip_valid, .next = &kEasyNetmask,
    .trace = "setup_print_easysetup_manualip_op"};
// With no editor the note is shown below the prompt. DHCP is already stored when the notice
// appears, so OK only moves on to the server.
constexpr SetupScreen setup_easysetup_dhcp{
    .prompt = "DHCP MODE SELECTED", .note = "PRESS OK", .network_mode = "DHCP",
    .next = &kEasyServer, .trace = "setup_easysetup_dhcp_op"};
constexpr SetupScreen kEasyPppoePassword{
    .prompt = "INPUT PPPoE PASSWD", .editor = text, .value = kSetting<"ADSL_PASS">, .secret = true,
    .next = &kEasyServer, .previous = &setup_easysetup_pppoe_id};
constexpr SetupScreen setup_easysetup_pppoe_id{
    .prompt = "INPUT PPPoE ID", .network_mode = "PPPD", .editor = text,
    .value = kSetting<"ADSL_ID">, .next = &kEasyPppoePassword};

// The information items have nothing to show.
constexpr SetupScreen setup_systeminformation_versioninfo{.read_only = true};
// `read_only` makes OK return before any check, store or action. The end key finds `previous` null
// and so goes back to the menu.
constexpr SetupScreen setup_systeminformation_networkinfo{.read_only = true};
constexpr SetupScreen setup_systeminformation_macaddressinfo{.read_only = true};

// The item screens from here on have no prompt, so the display keeps showing the menu while the
// text is edited. OK stores text that passes `valid`, and the null `next` closes the screen.
constexpr SetupScreen setup_netsetup_manual_ip{
    .network_mode = "STATIC", .editor = address, .value = kOwnAddress, .valid = ip_valid};
constexpr SetupScreen setup_netsetup_manual_subnet{
    .network_mode = "STATIC", .editor = address, .value = kNetmask, .valid = ip_valid};
// Each of the three manual screens names STATIC, so entering just one of them is enough to switch
// the mode.
constexpr SetupScreen setup_netsetup_manual_gateway{
    .network_mode = "STATIC", .editor = address, .value = kGateway, .valid = ip_valid};
// Opening the screen does all the work; OK and the end key both just close it.
constexpr SetupScreen setup_netsetup_dhcp{.network_mode = "DHCP"};
constexpr SetupScreen setup_netsetup_pppoe_id{
    .network_mode = "PPPD", .editor = text, .value = kSetting<"ADSL_ID">};
constexpr SetupScreen setup_netsetup_pppoe_password{
    .network_mode = "PPPD", .editor = text, .value = kSetting<"ADSL_PASS">, .secret = true};
// The VLAN and TOS screens name no network mode, so they leave the current one as it is.
constexpr SetupScreen setup_netsetup_vlan_lan{
    .editor = vlan, .value = kSetting<"VLAN_LAN_PORT">, .valid = vlan_valid,
    .trace = "setup_netsetup_vlan_lan_op"};
constexpr SetupScreen setup_netsetup_vlan_pc{
    .editor = vlan, .value = kSetting<"VLAN_PC_PORT">, .valid = vlan_valid,
    .trace = "setup_netsetup_vlan_pc_op"};
constexpr SetupScreen setup_netsetup_tos{
    .editor = number, .value = kSetting<"TOS_VALUE">, .valid = tos_valid,
    .trace = "setup_netsetup_tos_op"};

constexpr SetupScreen setup_loadupgrade_tftpserversetup{
    .editor = address, .value = kSetting<"IPA_SVR">, .valid = ip_valid};
// Picking the item only opens this screen, and the upgrade starts at the OK that follows. Factory
// Reset and Reboot also take this second key.
constexpr SetupScreen setup_loadupgrade_upgradestart{.action = upgrade};
// These three screens edit the same settings as the wizard's server, ID and password screens, but
// do not lead to a reboot.
constexpr SetupScreen setup_systemserversetup_server{
    .editor = address, .value = kSetting<"SYSTEM_IP">, .valid = ip_valid};
constexpr SetupScreen setup_systemserversetup_id{.editor = number, .value = kSetting<"PHONE_ID">};
constexpr SetupScreen setup_systemserversetup_password{
    .editor = number, .value = kSetting<"PHONE_PASS">, .secret = true};
constexpr SetupScreen setup_factoryreset{.action = menu_factory_reset};
// A lambda without captures converts to the plain function pointer that `action` is, and lets the
// reason be passed.
constexpr SetupScreen setup_reboot{.action = [] { reboot_soon("Menu Reboot"); }};
// clang-format on

constexpr SetupItem kEasyItems[] = {
    {"Manual IP", &setup_easysetup_manual_ip},
    {"DHCP", &setup_easysetup_dhcp},
    {"PPPoE", &setup_easysetup_pppoe_id},
};
// Menus cannot be `constexpr`, since `parent` and `selected` change as the user moves. `constinit`
// still has them filled in before any code runs.
constinit SetupMenu Menu_EasySetup{"Easy Setup", kEasyItems};

constexpr SetupItem kInformationItems[] = {
    {"Version Info", &setup_systeminformation_versioninfo},
    {"Network Info", &setup_systeminformation_networkinfo},
    {"MAC Address", &setup_systeminformation_macaddressinfo},
};
constinit SetupMenu Menu_SystemInformation{"System Information", kInformationItems};

constexpr SetupItem kManualItems[] = {
    {"IP", &setup_netsetup_manual_ip},
    {"Subnet", &setup_netsetup_manual_subnet},
    {"Gateway", &setup_netsetup_manual_gateway},
};
constinit SetupMenu Menu_NetworkSetup_Manual{"Network Setup", kManualItems};

constexpr SetupItem kPppoeItems[] = {
    {"ID", &setup_netsetup_pppoe_id},
    {"Password", &setup_netsetup_pppoe_password},
};
constinit SetupMenu Menu_NetworkSetup_PPPoE{"Network Setup", kPppoeItems};

// Submenu entries name their fields because `screen` comes second in `SetupItem`; a menu's address
// in that place would not compile.
constexpr SetupItem kNetworkItems[] = {
    {.text = "Manual IP", .menu = &Menu_NetworkSetup_Manual},
    {"DHCP", &setup_netsetup_dhcp},
    {.text = "PPPoE", .menu = &Menu_NetworkSetup_PPPoE},
    {"VLAN(LAN Port)", &setup_netsetup_vlan_lan},
    {"VLAN(PC Port)", &setup_netsetup_vlan_pc},
    {"TOS", &setup_netsetup_tos},
};
// From the main menu the keys 3, 1, 3 lead here, then to the manual menu, then to its gateway
// screen.
constinit SetupMenu Menu_NetworkSetup{"Network Setup", kNetworkItems};

constexpr SetupItem kUpgradeItems[] = {
    {"TFTP Server Setup", &setup_loadupgrade_tftpserversetup},
    {"Upgrade Start", &setup_loadupgrade_upgradestart},
};
constinit SetupMenu Menu_LoadUpgradeSetup{"Upgrade by TFTP", kUpgradeItems};

constexpr SetupItem kSystemItems[] = {
    {"System Server", &setup_systemserversetup_server},
    {"System ID", &setup_systemserversetup_id},
    {"System Password", &setup_systemserversetup_password},
};
constinit SetupMenu Menu_System{"System", kSystemItems};

// The position in a table is the digit that picks the entry, so inserting one renumbers those
// after it. A table must not be empty, because the navigation takes remainders by its size.
constexpr SetupItem kMainItems[] = {
    {.text = "System Easy Wizard", .menu = &Menu_EasySetup},
    {.text = "System Information", .menu = &Menu_SystemInformation},
    {.text = "Network Setup", .menu = &Menu_NetworkSetup},
    {.text = "Load & Upgrade Setup", .menu = &Menu_LoadUpgradeSetup},
    {.text = "System Server Setup", .menu = &Menu_System},
    {"Factory Reset", &setup_factoryreset},
    {"Reboot", &setup_reboot},
};

}  // namespace

// No item leads to this menu, so its `parent` stays null and the end key does nothing here. It
// stands outside the unnamed namespace so that the navigation can link to it.
constinit SetupMenu Menu_Main{"Configurations", kMainItems};

}  // namespace orv
