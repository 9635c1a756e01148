// The set-up exchange with an IP add-on module: is it there, and then its settings.
#include "pform/application/signalling/aom_setup.h"

#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/transport.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/menus.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr int kSecondsBetweenTries = 10;
constexpr int kMaxTries = 3;
/// Each address has a field as wide as its text, and fills the first four bytes.
constexpr std::size_t kAddressPadding = 12;

int aom_setup_try_cnt = 0;
bool aom_alive_state = false;

void kp_fn_large_aom_alive_req() {
  port::printf("kp_fn_large_aom_alive_req...\n");
  PhoneMessage request(FAMILY_LARGE, LARGE_AOM_ALIVE_REQ, 8);
  request.payload().u8(1);
  tx_with_kp_system(request);
}

void kp_fn_large_aom_setup_req() {
  port::printf("####### kp_fn_large_aom_setup_req ######## \n");
  const IpAomInfo& info = g_IpAomInfoSet;
  PhoneMessage request(FAMILY_LARGE, LARGE_AOM_SETUP_REQ, 100);
  base::ByteWriter out = request.payload();
  out.u8(info.net_mode).u8(info.second_mode);
  for (const auto* address : {&info.address, &info.netmask, &info.gateway, &info.server}) {
    out.be32(nwx_inet_addr(*address).value).fill(kAddressPadding);
  }
  out.text(info.id, 16).text(info.password, 8).text(info.port, 8);
  tx_with_kp_system(request);
}

void end_with(std::string_view outcome) {
  aom_setup_timer.stop();
  full_display_lcd(outcome, "PRESS OK TO RETURN");
  aom_setup_complete = true;
  menu_set_state(UIU_MENU_CONF_SET_IPAOM_RESULT);
}

void note_answer() {
  aom_alive_state = true;
  aom_setup_try_cnt = 0;
}

}  // namespace

void begin_aom_setup() {
  aom_setup_try_cnt = 0;
  aom_alive_state = false;
  aom_setup_complete = false;
  retry_aom_setup();
}

void retry_aom_setup() {
  if (++aom_setup_try_cnt <= kMaxTries) {
    aom_setup_timer.start(kSecondsBetweenTries);
    aom_alive_state ? kp_fn_large_aom_setup_req() : kp_fn_large_aom_alive_req();
  } else if (aom_alive_state) {
    port::printf("AOM setup failed...!!!\n");
    end_with("IP AOM SETUP FAIL");
  } else {
    port::printf("AOM No response...!!!\n");
    end_with("IP AOM NO RESPONSE");
  }
}

void complete_aom_setup() {
  end_with("IP AOM SETUP SUCCESS");
}

void kp_fn_large_aom_alive_res(const ServerMessage& /*answer*/) {
  port::printf("####### kp_fn_large_aom_alive_res ######## \n");
  note_answer();
  kp_fn_large_aom_setup_req();
}

void kp_fn_large_aom_setup_res(const ServerMessage& /*answer*/) {
  port::printf("####### kp_fn_large_aom_setup_res ######## \n");
  note_answer();
  kp_report_message(KP_EVENT_AOM_SETUP_SUCCESS);
}

}  // namespace orv
