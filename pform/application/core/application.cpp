// The application's start, step by step, and the task "ROOT".
#include "pform/application/core/application.h"

#include <utility>

#include "pform/application/core/commands/show_set.h"
#include "pform/application/core/link_monitor.h"
#include "pform/application/core/main_task.h"
#include "pform/application/core/network_start.h"
#include "pform/application/core/start_settings.h"
#include "pform/application/dsp/dsp_command.h"
#include "pform/application/dsp/loader/boot.h"
#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/application/dsp/tone/tone_task.h"
#include "pform/application/network/dhcp_server/server.h"
#include "pform/application/network/dot1x/dot1x.h"
#include "pform/application/network/nat_setup.h"
#include "pform/application/network/snmp/snmp.h"
#include "pform/application/network/stack_hooks.h"
#include "pform/application/network/upgrade/auto_upload.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/network/vlan/vlan.h"
#include "pform/application/signalling/client.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/led_task.h"
#include "pform/application/ui/menus.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/ethernet/bridge.h"
#include "pform/bsp/ethernet/drivers.h"
#include "pform/bsp/input/input.h"
#include "pform/models/model.h"
#include "port/boot_line.h"
#include "port/console.h"
#include "port/network.h"

namespace orv {
namespace {

// Brings the application up in two parts that share `main_mcb`. `application_create` runs in its
// caller, from the MXP environment through settings, hardware and DSP to the network, and gives up
// with 0 when the environment or the DSP fails. `appCreateKV` creates the task ROOT, which makes
// the run-time tasks and then deletes itself. What is stored in `main_mcb` early on decides later
// steps, such as the VLAN trunks, 802.1X and the first screen, and ROOT reads it too, so it must
// be filled in before ROOT runs.
constexpr std::pair<const char*, SpyKey appmain_mcb::*> kTraceKeys[] = {
    {"UIU", &appmain_mcb::mcb_spy_uiu},     {"SM", &appmain_mcb::mcb_spy_sm},
    {"DSP", &appmain_mcb::mcb_spy_dsp},     {"DSPTONE", &appmain_mcb::mcb_spy_dsptone},
    {"RTP", &appmain_mcb::mcb_spy_rtp},     {"DHCPC", &appmain_mcb::mcb_spy_dhcpc},
    {"DHCPS", &appmain_mcb::mcb_spy_dhcps}, {"PROV", &appmain_mcb::mcb_spy_prov},
    {"UPGR", &appmain_mcb::mcb_spy_upgr},   {"CM", &appmain_mcb::mcb_spy_cm},
    {"LED", &appmain_mcb::mcb_spy_led},
};

/// By boot key.
constexpr menu_state kFirstScreens[] = {UIU_MENU_NONE, UIU_MENU_DIAG_START, UIU_MENU_CONF_TOP,
                                        UIU_MENU_EIM_TOP};

bool is_nat_type() {
  return ORV77XX_get_network_type() == NETWORK_TYPE_NAT;
}

bool routes_for_a_pc() {
  return is_nat_type() && model().has_pc_port;
}

bool appCreateMxp() {
  // 0 is failure here, as it is for `gw_dhcpsInit` and `application_create`, whereas
  // `natModuleInit` answers 0 for success.
  if (mvxCreate() == 0) {
    port::printf("[BOOTMSG] MXP environment failed to create.\n");
    return false;
  }
  port::printf("[BOOTMSG] MXP environment is created.\n");
  return true;
}

void app_initialize_main() {
  gw_config_record.spy_level = SPY_OFF;
  // Each entry names a field of `main_mcb` by a pointer to member, so the loop can store the key
  // that the table hands out in the right one. A new trace needs a field and a line in
  // `kTraceKeys`, but no code here.
  for (const auto& [name, key] : kTraceKeys) {
    main_mcb.*key = kv_spy_table_add_entry(name, main_mcb.mcb_spy_level);
  }
  kv_add_cmd("show", show_cmd_proc, "Show Command");
  kv_add_cmd("set", set_cmd_proc, "Set  Command");
  kv_add_cmd("dsp", dsp_cmd_proc, "DSP Command");
  sw_upgrade_init();
  main_mcb.mcb_boot_key = BOOT_KEY;
  app_read_settings();
}

/// A path that is enabled with an id that cannot be used leaves the other untagged too.
void set_up_trunks(const VlanSetting& phone, const VlanSetting& pc) {
  port::printf("[VLAN] VLAN_ENABLE ==> LAN2VIRT(%d), LAN2PC(%d)\n", phone.enabled, pc.enabled);
  port::printf("[VLAN] LAN2VIRT ==> ID(%d), PRI(%d)\n", phone.id, phone.priority);
  port::printf("[VLAN] LAN2PC ==> ID(%d), PRI(%d)\n", pc.id, pc.priority);
  // An id passes when it is above `kDefaultVlan` and at most `kMaxVlanId`. That of a path that is
  // off is not looked at, so a leftover id there does not stop the other path. Both are checked
  // before the first trunk call.
  for (const VlanSetting& vlan : {phone, pc}) {
    if (vlan.enabled && (vlan.id <= kDefaultVlan || vlan.id > kMaxVlanId)) return;
  }
  if (phone.enabled && pc.enabled) {
    trunk_lan2virt_n_lan2pc(phone.id, pc.id, phone.priority, pc.priority);
  } else if (phone.enabled) {
    trunk_lan2virt(phone.id, phone.priority);
  } else if (pc.enabled) {
    trunk_lan2pc(pc.id, pc.priority);
  }
}

void start_dot1x() {
  usrDot1xSuppInit(main_mcb.dot1x_identity, main_mcb.dot1x_password);
  full_display_lcd("802.1x Initializing...");
  port::printf("802.1x initialized......  [user_id:%s]\n", main_mcb.dot1x_identity.c_str());
}

void app_initialize_hardware() {
  hwu_dsp_init();
  // Left out in NAT mode, though the trunks below are set up in either mode.
  if (!is_nat_type()) hwu_vlan_init();
  set_up_trunks(main_mcb.vlan_lan2virt, main_mcb.vlan_lan2pc);
  bridgeRsvdMcastFwding(kBridgeOn);
  if (main_mcb.dot1x_enabled) start_dot1x();
  kpad_drv_init(kKeypadController, sys_vbus_clock());
}

bool app_initialize_dsp() {
  main_mcb.mcb_dsp_ready = dsp_convert_and_download(main_mcb.mcb_spy_level);
  return main_mcb.mcb_dsp_ready;
}

void app_check_and_verity_boot_menu() {
  // Past this line the key indexes `kFirstScreens`, which has four entries, so it must stay below
  // 4; a new boot key needs a screen there.
  if (main_mcb.mcb_boot_key == BOOT_KEY_NONE) return;
  main_mcb.diagnose_menu = main_mcb.mcb_boot_key == BOOT_KEY_DIAGNOSE;
  menu_open(kFirstScreens[main_mcb.mcb_boot_key]);
  port::printf("[BOOTMSG] BOOT MENU RUNNING !!!!!\n");
}

/// Gives the PC side its address, unless its boot line has.
void app_initialize_cpmac1() {
  constexpr base::Ipv4Address kAddress(192, 168, 100, 1);
  constexpr base::Ipv4Address kMask(255, 255, 255, 0);
  // There are three cases: a missing interface is attached first, one without an address only gets
  // its mask and address, and one that has an address is left as it is.
  const auto present = port::ifAddrGet("cpmac1");
  if (present && !present->is_any()) return;
  if (!present) port::ipAttach("cpmac", kPcMacUnit);
  if (port::ifMaskSet("cpmac1", kMask) != port::OK ||
      port::ifAddrSet("cpmac1", kAddress) != port::OK) {
    port::printf("[BOOTMSG] Fail Initalize NAT Module\n");
    return;
  }
  port::printf("[BOOTMSG] Initalized NAT Module\n");
  // Reached only when the mask and the address were both accepted, so a failed attempt stores no
  // boot line.
  sys_setenv("BLINE_MAC1", port::BootLine::format("cpmac(1,0)host:file e=%s:%x",
                                                  kAddress.text().c_str(), kMask.value));
}

void start_pc_side() {
  app_initialize_cpmac1();
  // The server is activated only if its init went well. A failure is kept in the flag and printed,
  // but does not stop the start.
  main_mcb.dhcp_server_started = gw_dhcpsInit() != 0 && gw_dhcpsActivate() != 0;
  if (!main_mcb.dhcp_server_started) port::printf("[BOOTMSG] DHCP Server failed to initialize.\n");
}

void start_network_services() {
  if (routes_for_a_pc()) start_pc_side();
  if (usrSnmpCfgInit() == port::OK) port::printf("[BOOTMSG] SNMP: Success initalized.\n");
  autoUpload_init(main_mcb.mcb_spy_level);
  if (is_nat_type()) {
    port::usrNetIpv6Attach("cpmac", kLanMacUnit);
    port::printf("[BOOTMSG] IPV6: Success initalized(NAT Mode).\n");
  } else {
    port::usrNetIpv6Attach("esw", kSwitchUnit);
    port::printf("[BOOTMSG] IPV6: Success initalized(SWTICH Mode).\n");
  }
}

/// The lamps have shown their first colour since the power came on.
void finish_lamp_test() {
  key_led_all(LED_SECOND_COLOUR);
  // Holds up the caller, and so the whole of `application_create`, for two seconds.
  port::taskDelay(port::ms_to_ticks(2000));
  key_led_all(LED_DARK);
}

void start_network_or_wait_for_cable() {
  // Without a link the network is not configured here; the monitor task is created instead, and
  // `application_create` still returns 1. The message about the cable is left out when a boot key
  // was held, as a menu has then been opened.
  if (app_check_and_verity_network_link()) {
    app_start_network_config();
    return;
  }
  EimMonitorTask_create();
  if (main_mcb.mcb_boot_key == BOOT_KEY_NONE) full_display_lcd("Check Lan Cable !!!");
}

void appTask_create() {
  led_task_init();
  dsptone_task_create();
  initRTPTask();
  port::printf("[BOOTMSG] RTP: Task created.\n");
  port::taskDelay(port::ms_to_ticks(1500));
  kp_Task_create(main_mcb.mcb_spy_level);
  link_monitor_task_create();
}

/// With preemption off, none of the new tasks runs before its creator has finished with it.
void app_create_task(std::uintptr_t /*argument*/) {
  XtLock(nullptr);
  if (routes_for_a_pc() && natModuleInit(main_mcb.mcb_network_mode) == 0) {
    port::printf("[BOOTMSG] NAT: Success initalized.\n");
  }
  appTask_create();
  XtSleep(nullptr, port::ms_to_ticks(10'000));
  XtDelete(nullptr);
}

}  // namespace

int application_create() {
  if (!appCreateMxp()) return 0;
  app_initialize_main();
  appmain_task_create();
  stack_hooks_install();
  app_initialize_hardware();
  // A DSP that fails ends the start before the boot menu and the network services, but what was
  // created above, such as the main task, is not taken down.
  if (!app_initialize_dsp()) {
    port::printf("[BOOTMSG] DSP Module failed to initialize.\n");
    return 0;
  }
  app_check_and_verity_boot_menu();
  start_network_services();
  finish_lamp_test();
  init_community_name();
  start_network_or_wait_for_cable();
  return 1;
}

void appCreateKV() {
  // A second set of run-time tasks would fight the first for its queues and sockets.
  static mxp_tcb* root = nullptr;
  // Nothing here clears `root`, not even when ROOT has deleted itself, so once `XtCreate` has
  // filled it in, later calls are refused for as long as the program runs.
  if (root != nullptr) {
    port::printf("[BOOTMSG] Kelvane application already created.\n");
  } else if (const int rc = XtCreate({"ROOT", 1, 32768}, app_create_task, 0, &root); rc != MXP_OK) {
    // Consoles, and the tools that read them, know a refused task by both lines.
    port::printf("[BOOTMSG] Kelvane application already created.\n");
    port::printf("[BOOTMSG] Failed to create application creation MXP task. rc = %d\n", rc);
  }
}

}  // namespace orv
