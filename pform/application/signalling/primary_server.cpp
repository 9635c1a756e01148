// The fall-back to the primary server.
#include "pform/application/signalling/primary_server.h"

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/server_list.h"
#include "pform/application/signalling/phone_start.h"
#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/transport.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr int kSecondsBetweenProbes = 10;
constexpr int kSecondsBetweenLooksAtCall = 1;
constexpr int kLinkGivenUp = 10;

}  // namespace

void watch_primary_server() {
  kp_mcb.primary_answered = false;
  if (current_server_index == kPrimaryServer) return primary_timer.stop();
  primary_svr_sock = {nwx_inet_addr(kp_mcb.primary_server_ip), kp_mcb.kp_phone_port};
  primary_timer.start(kp_mcb.link_test_ttl);
  kp_fn_primary_phone_start();
}

void check_primary_server() {
  if (kp_mcb.primary_answered) return return_to_primary_server();
  port::printf("PRIMARY_SERVER_CHECK_TIMER...running...\n");
  primary_timer.start(kSecondsBetweenProbes);
  kp_fn_primary_phone_start();
}

void return_to_primary_server() {
  primary_timer.stop();
  kp_mcb.primary_answered = true;
  if (main_mcb.mcb_rtp_run) {
    port::printf("Conversation !!!\n");
    primary_timer.start(kSecondsBetweenLooksAtCall);
    return;
  }
  Xspy(kp_mcb.spy_key, SPY_EVENT, "[%s : %d]", __func__, __LINE__);
  kp_mcb.link_fail_count = kLinkGivenUp;
  kp_report_message(KP_EVENT_LINK_TEST_TIMER);
}

bool is_primary_server_answer(const ServerMessage& message) {
  return current_server_index != kPrimaryServer && message.header().family == FAMILY_LARGE &&
         message.header().id == LARGE_VERS_CHECK &&
         message.source() == nwx_inet_addr(kp_mcb.primary_server_ip);
}

void note_primary_server_answer() {
  port::printf("LARGE_VER_CHECK from primary Server !!!\n");
  kp_report_message(KP_EVENT_PRIMARY_SERVER_ALIVE);
}

void kp_fn_normal_tbv_alive(const ServerMessage& /*message*/) {
  port::printf("####### kp_fn_normal_tbv_alive Msg Rx ######## \n");
  if (kp_is_hxr()) kp_report_message(KP_EVENT_PRIMARY_SERVER_ALIVE);
}

}  // namespace orv
