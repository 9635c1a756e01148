// What the main task does about a change in the network.
#include "pform/application/core/network_notices.h"

#include "pform/application/core/ip_conflict.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/reboot.h"
#include "pform/application/core/router.h"
#include "pform/application/signalling/adapters.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr int kRebootNoticeMilliseconds = 5000;

void on_lan_link(bool up) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[SM]: LINK - WAN %s", up ? "CONNECT" : "DISCONNECT");
  const bool nat = ORV77XX_get_network_type() == NETWORK_TYPE_NAT;
  (nat ? main_mcb.mcb_wan_link : main_mcb.mcb_wan_link_switch) = up;
  cm_send_to_lcd_message(LCD_MSG_CONTROL, up ? LCD_CTRL_WAN_CONNECT : LCD_CTRL_WAN_DISCONNECT);
  kpi_network_report_wan_link(up);
}

void on_pc_link(bool up) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[SM]: LINK - PC %s", up ? "CONNECT" : "DISCONNECT");
  main_mcb.mcb_pc_link = up;
}

/// 12:34:56:78:9a:bc becomes 1234:5678:9abc, which fits a line of the display.
base::FixedText<14> in_three_groups(std::string_view mac_text) {
  base::FixedText<14> text;
  for (const char digit : mac_text) {
    if (digit == ':') continue;
    if (text.size() % 5 == 4) text.push_back(':');
    text.push_back(digit);
  }
  return text;
}

void on_ip_conflict(const appmain_msg& notice) {
  if (hwu_get_ip_address().value_or(base::Ipv4Address()).is_any()) return;
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "IP_CONFLICT EVENT");
  port::printf("IP Conflict : %s\n", notice.text.c_str());
  save_conflict_macaddress(notice.text);
  port::printf("IP Conflict : %s\n", notice.text.c_str());
  const auto shown = in_three_groups(notice.text);
  port::printf("IP Conflict : %s\n", shown.c_str());
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_IP_CONFLICT, 0, shown);
  kpi_network_report_conflict();
}

void on_mac_conflict(const appmain_msg& notice) {
  Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "MAC_CONFLICT EVENT");
  port::printf("MAC Conflict : %s\n", notice.text.c_str());
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_MAC_CONFLICT, 0, notice.text);
  kpi_network_report_conflict();
}

[[noreturn]] void on_ip_changed() {
  lcd_report_message(LCD_MSG_IP_CHANGED, 0);
  port::taskDelay(port::ms_to_ticks(kRebootNoticeMilliseconds));
  reset_reason("IP Changed");
}

}  // namespace

void handle_network_notice(const appmain_msg& notice) {
  switch (notice.kind) {
    case NETWORK_EVENT_LINK:
      if (notice.port == LINK_PORT_LAN) on_lan_link(notice.state == LINK_UP);
      if (notice.port == LINK_PORT_PC) on_pc_link(notice.state == LINK_UP);
      break;
    case NETWORK_EVENT_IP_CONFLICT:
      on_ip_conflict(notice);
      break;
    case NETWORK_EVENT_MAC_CONFLICT:
      on_mac_conflict(notice);
      break;
    case NETWORK_EVENT_IP_CHANGED:
      on_ip_changed();
    case NETWORK_EVENT_CONFLICT_RELEASE:
      port::printf("IP conflict clear!!!\n");
      kpi_network_report_conflict_release();
      break;
    default:
      break;
  }
}

}  // namespace orv
