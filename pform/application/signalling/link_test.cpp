// Link tests.
#include "pform/application/signalling/link_test.h"

#include <algorithm>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/router.h"
#include "pform/application/signalling/phone_start.h"
#include "pform/application/signalling/registration.h"
#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/transport.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr int kHxrMaxLinkFail = 3;
constexpr std::uint8_t kLinkIsGood = 1;

bool hxr_test_on_media = true;

int max_link_test_fail_count() {
  return kp_is_hxr() ? kHxrMaxLinkFail : kp_mcb.kp_max_link_fail;
}

bool in_conversation() {
  const bool listening = main_mcb.mcb_hook_off || main_mcb.mcb_speaker;
  return (listening && main_mcb.mcb_rtp_run) || main_mcb.headset_call;
}

void send_kp_link_test() {
  PhoneMessage test(FAMILY_WIDE, WIDE_LINK_TEST, 8);
  test.payload().u8(1).u8(1).bytes(hwu_get_mac_address().bytes);
  test.trace();
  tx_with_kp_system_in_rotation(test);
}

void send_hxr_link_test() {
  // Every expiry sends one test: until the first call opens the RTP socket, its turns go from the
  // signalling socket, and the route byte says so.
  const bool on_media = hxr_test_on_media && is_media_socket_open();
  hxr_test_on_media = !hxr_test_on_media;
  const SoftwareVersion version = software_version();

  PhoneMessage test(FAMILY_WIDE, WIDE_LINK_TEST, 22);
  base::ByteWriter out = test.payload();
  out.u8(0).u8(1).u8(1).u8(0).u8(kp_mcb.reg_b26).u8(0);
  out.be16(kp_mcb.wqn_port).be32(kp_mcb.phone_ip.value).u8(kp_mcb.place_mode).u8(on_media);
  out.u8(version.hundreds).u8(version.units);
  test.trace();
  on_media ? tx_with_media_kp_system(test) : tx_with_kp_system(test);
}

void kp_fn_wide_link_test() {
  kp_is_hxr() ? send_hxr_link_test() : send_kp_link_test();
}

}  // namespace

void send_link_test() {
  alive_timer.start(kp_mcb.link_test_ttl);
  kp_fn_wide_link_test();
}

bool registration_is_failing() {
  return kp_mcb.link_fail_count > max_link_test_fail_count() || kp_mcb.primary_answered;
}

void on_link_test_due() {
  alive_timer.stop();
  ++kp_mcb.link_fail_count;
  if (!registration_is_failing()) {
    if (kp_mcb.auth_success) send_link_test();
    return;
  }
  if (in_conversation()) {
    port::printf("Link fail...but conversation!! count = %d\n", kp_mcb.link_fail_count);
    kp_mcb.link_test_ttl = kDefaultLinkTestSeconds;
    // The call holds the registration, and the test goes on: a server that answers again ends the
    // failure, rather than being given up for the reserve once the call is over.
    if (kp_mcb.auth_success) return send_link_test();
  }
  drop_registration();
}

void on_link_test_answered() {
  alive_timer.stop();
  cm_send_to_lcd_message(LCD_MSG_SPOT_ENABLE, LCD_SPOT_ALLOW);
  kp_mcb.link_fail_count = 0;
  if (kp_mcb.auth_success) alive_timer.start(kp_mcb.link_test_ttl);
}

void kp_fn_large_link_test(const ServerMessage& answer) {
  if (answer.u8(1) != kLinkIsGood) {
    kp_mcb.link_test_ttl = kDefaultLinkTestSeconds;
    kp_report_message(KP_EVENT_LINK_TEST_FAIL);
    return;
  }
  const std::uint8_t limit = answer.u8(4);
  kp_mcb.link_test_ttl = std::max(answer.be16(2), kDefaultLinkTestSeconds);
  kp_mcb.kp_max_link_fail = limit == 0 ? kDefaultMaxLinkFail : limit;
  kp_report_message(KP_EVENT_LINK_TEST_SUCCESS);
}

}  // namespace orv
