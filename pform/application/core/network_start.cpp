// Brings the network up by its mode, and starts what needs it.
#include "pform/application/core/network_start.h"

#include <utility>

#include "pform/application/core/application.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/priorities.h"
#include "pform/application/core/router.h"
#include "pform/application/network/dhcp/client.h"
#include "pform/application/network/pppoe/old_session.h"
#include "pform/application/network/pppoe/pppoe.h"
#include "pform/application/taskmonitor/task_monitor.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr int kPatienceSeconds = 60;
constexpr int kFailureShownSeconds = 3;
constexpr int kLcdTaskPriority = 20;

void wait_seconds(int seconds) {
  port::taskDelay(seconds * port::sysClkRateGet());
}

bool boot_menu_runs() {
  return main_mcb.mcb_boot_key != BOOT_KEY_NONE;
}

void announce(std::string_view mode) {
  if (boot_menu_runs()) return;
  full_display_lcd("BINDING NETWORK", mode);
  wait_seconds(1);
}

void wait_for_first_result(bool (*has_come)()) {
  for (int waited = 0; waited < kPatienceSeconds && !has_come(); ++waited) wait_seconds(1);
}

/// The client keeps trying after the time-out, and its first lease completes the start.
void start_dhcp() {
  port::printf("[BOOTMSG] Operation mode is DHCP \n");
  announce(main_mcb.pnp_enabled ? "PNP(DHCP) MODE" : "DHCP MODE");
  dhcpc_init(main_mcb.mcb_spy_level);
  wait_for_first_result([] { return dhcp_success; });
  if (dhcp_success) return;
  full_display_lcd(main_mcb.pnp_enabled ? "PNP(DHCP) Error" : "DHCP Error", "check network");
  port::printf("Network(DHCP) Error...\n");
  wait_seconds(kFailureShownSeconds);
}

void start_pppoe() {
  port::printf("[BOOTMSG] Operation mode is PPPoE \n");
  announce("PPPOE MODE");
  get_pppoe_info_for_fast_connection();
  close_old_pppoe_connection();
  windnetPPPDemoStartup();
  wait_for_first_result([] { return pppoe_success || pppoe_auth_fail; });
  if (pppoe_success) return;
  full_display_lcd("PPPoE failure", "Check Network");
  port::printf("Network(PPPoE) failure...\n");
  wait_seconds(kFailureShownSeconds);
}

void store_own_address() {
  if (const auto address = hwu_get_ip_address()) env_set_address("IPA", *address);
  if (const auto mask = hwu_get_netmask()) env_set_address("SUBNET_MASK", *mask);
  env_set_address("IPA_GATEWAY", hwu_get_gateway_ip_address());
}

}  // namespace

int app_start_network_config() {
  static bool started = false;
  if (std::exchange(started, true)) {
    port::printf("[BOOTMSG] Network configuration already created.\n");
    return 0;
  }
  switch (main_mcb.mcb_network_mode) {
    case NETWORK_MODE_DHCP:
      start_dhcp();
      return 1;
    case NETWORK_MODE_PPPD:
    case NETWORK_MODE_PPPS:
      start_pppoe();
      return 1;
    case NETWORK_MODE_STATIC:
      port::printf("[BOOTMSG] Operation mode is Static \n");
      break;
    case NETWORK_MODE_UNKNOWN:
      port::printf("[BOOTMSG] Operation mode is Unknown. and Static\n");
      break;
  }
  app_completed_network_config();
  return 1;
}

void app_completed_network_config() {
  if (!boot_menu_runs()) full_display_lcd("NETWORK CONNECT");
  main_mcb.mcb_net_configured = true;
  if (main_mcb.mcb_network_mode == NETWORK_MODE_PPPD) main_mcb.mcb_ppp_up = true;

  const bool first_time = !std::exchange(main_mcb.lcd_task_started, true);
  if (first_time && !boot_menu_runs()) taskMonitor_init(main_mcb.mcb_spy_level);
  if (first_time) lcdtask_create(main_mcb.mcb_spy_level, main_mcb.phone_id);
  if (!sys_set_pri_called()) {
    sys_set_shell_low();
    port::printf("[BOOTMSG] Shell priority set to low !!!\n");
  }
  if (!first_time || boot_menu_runs()) return;

  store_own_address();
  appCreateKV();
  port::taskPrioritySet(port::taskNameToId("tMVX_LCD"), kLcdTaskPriority);
}

void onDhcpcEvConfig(const network_data& lease, int first) {
  port::printf("[onDhcpcEvConfig]\n");
  if (lease.dns_count >= 1) env_set_address("DNS1", lease.dns_servers[0]);
  if (lease.dns_count >= 2) env_set_address("DNS2", lease.dns_servers[1]);
  if (first == 0) {
    cm_send_to_network_message(NETWORK_EVENT_IP_CHANGED);
    return;
  }
  dhcp_success = true;
  app_completed_network_config();
}

SHELL_ROUTINE(app_start_network_config);

}  // namespace orv
