// The server's orders to restart, to change server and to upgrade.
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/server_list.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/signalling/client.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/signalling/registration.h"
#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/transport.h"
#include "pform/application/signalling/wide_messages.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/bsp/env/environment.h"
#include "port/console.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr std::size_t kAddressTextBytes = 16;
constexpr std::uint8_t kReconnectElsewhere = 52;
constexpr int kLinkTestsBeforeMove = 3;

void leave_server(std::string_view notice) {
  full_display_lcd(notice);
  silence_telephone();
  kp_mcb.auth_success = false;
}

void move_server_to(base::Ipv4Address address) {
  kp_mcb.server_ip = address.text().view();
  if (current_server_index == kPrimaryServer) kp_mcb.primary_server_ip = address.text();
  env_set_address("SYSTEM_IP", address);
  aim_at_server();
}

}  // namespace

void kp_fn_large_svr_reconn(const ServerMessage& order) {
  port::printf("####### Server Reconnect Msg Rx ######## \n");
  // An address that was left off would be stored as 0.0.0.0, and strand the telephone.
  if (order.u8(0) == kReconnectElsewhere && order.holds(6)) move_server_to(order.address(2));
  leave_server("Server Reconnect");
  main_mcb.mcb_headset = false;
  forget_dialect();
  kp_report_message(KP_IDLE);
}

void hxr_fn_ipp_restart(const ServerMessage& /*order*/) {
  port::printf("####### NVL Manager Restart Msg Rx ######## \n");
  leave_server("NVL Manager Restart");
  kp_back_off();
  port::printf("%s[%d], kp_report_message(KP_IDLE)\n", __func__, __LINE__);
  kp_report_message(KP_IDLE);
}

void hxr_fn_load_balance(const ServerMessage& /*order*/) {
  constexpr const char* kRule = "######################################";
  if (current_server_index == kPrimaryServer) return;
  port::printf("%s\nLoad Balancing Msg received !!!!!!!!!\n%s\n", kRule, kRule);
  leave_server("Load Balancing");
  alive_timer.stop();
  port::printf("link_test_ttl = %d\n", kp_mcb.link_test_ttl);
  port::taskDelay(kLinkTestsBeforeMove * kp_mcb.link_test_ttl * port::sysClkRateGet());
  kp_back_off();
  current_server_index = kPrimaryServer;
  retarget();
  kp_report_message(KP_IDLE);
}

void hxr_fn_gkip_change(const ServerMessage& order) {
  const std::string_view text = order.text(0, kAddressTextBytes);
  if (base::Ipv4Address::parse(text)) kp_mcb.server_ip = text;
}

void kp_fn_large_sys_reset(const ServerMessage& order) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: large_sys_reset");
  Xspy(kp_mcb.spy_key, SPY_ENTER, "    - reset_type : %d", order.u8(0));
}

void kp_fn_large_ipphone_reset(const ServerMessage& order) {
  const kp_msg_header& header = order.header();
  if (header.hdr_class != kClassManagement || header.hdr_code != kCodeRestart) return;
  port::printf("!!!! LARGE_IPPHONE_RESET !!!!\n");
  port::taskDelay(2);
  reset_task_init();
}

void kp_fn_large_server_alive(const ServerMessage& order) {
  port::printf("####### kp_fn_large_server_alive Msg Rx ######## \n");
  if (order.u8(0) != 0) {
    port::printf("kp_fn_large_server_alive v6 address\n");
  } else if (order.address(4) != env_address("SYSTEM_IP") ||
             current_server_index != kPrimaryServer) {
    port::printf("server alive msg ignore !!!\n");
  }
}

void kp_fn_large_rr_msg(const ServerMessage& /*order*/) {
  kp_fn_wide_rr_msg();
}

void hxr_fn_download_req(const ServerMessage& order) {
  if (upgrade_param.busy) return;
  const base::FixedText<kAddressTextBytes> server = order.text(0, kAddressTextBytes);
  port::printf("download ip = %s\n", server.c_str());
  upgrade_and_reboot(server);
}

void upgrade_and_reboot(std::string_view tftp_server) {
  if (upgrade_param.busy) return;
  kp_mcb.upgrade_server_ip = tftp_server;
  if (!kp_mcb.upgrade_server_ip.empty()) {
    Xspy(main_mcb.mcb_spy_upgr, SPY_MINOR, "UPGRADE: %s Server IP Address %s",
         kp_is_hxr() ? "HXR" : "KP", kp_mcb.upgrade_server_ip.c_str());
  }
  const bool written = kp_upgrade_by_tftp(kp_mcb.upgrade_server_ip) != 0;
  upgrade_param.busy = true;
  full_display_lcd(written ? "UPGRADE FINISHED" : "UPGRADE FAIL", "NOW REBOOTING ...");
  reset_task_init();
}

int kp_fn_upgrade() {
  return 1;
}

}  // namespace orv
