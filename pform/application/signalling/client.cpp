// The start of the signalling client, its event task "KPTX" and that task's queue.
#include "pform/application/signalling/client.h"

#include <numeric>

#include "pform/application/dsp/dtmf/event_sender.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/signalling/aom_setup.h"
#include "pform/application/signalling/events.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/signalling/receiver.h"
#include "pform/application/signalling/state_machine.h"
#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/transport.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/own_address.h"
#include "pform/models/model.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "port/console.h"
#include "port/random.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr mxp_task_attr kEventTask{"KPTX", 3, 32768};
constexpr std::uint32_t kQueueDepth = 200;
constexpr mxp_events kQueueEvent = 0x10;
constexpr port::Ticks kUpgradePoll = 50;

mxp_queue* event_queue = nullptr;
MessageRing<kp_event_msg, 50> mem_msg;

void kp_msg_tx_init() {
  auth_timer.create(event_queue, "Auth retry Timer");
  alive_timer.create(event_queue, "Alive Timer");
  state_timer.create(event_queue, "State check Timer");
  if (aom_setup_start) aom_setup_timer.create(event_queue, "aom_setup_timer ");
  primary_timer.create(event_queue, "primary_svr_check_timer");
}

void kp_msg_tx_task(mxp_word /*argument*/) {
  // The first event shows that the queue exists, whichever task was the more urgent.
  mxp_events raised = 0;
  XevWait(kQueueEvent, MXP_WAIT_ANY, port::WAIT_FOREVER, &raised);
  kp_msg_tx_init();
  while (const std::optional<kp_event_msg> event = receive_message<kp_event_msg>(event_queue)) {
    // No answer is heard during an upgrade, so the timers must not count that against the server.
    while (upgrade_param.busy) port::taskDelay(kUpgradePoll);
    kp_msg_tx_event_handler(*event);
  }
}

void create_event_task() {
  mxp_tcb* task = nullptr;
  if (const int rc = XtCreate(kEventTask, kp_msg_tx_task, 0, &task); rc != MXP_OK) {
    port::printf("KP Tx Task: Failed. rc = %d\n", rc);
  }
  if (const int rc = XqCreate({"KPTQ", kQueueDepth, task, kQueueEvent}, &event_queue);
      rc != MXP_OK) {
    port::printf("KP Tx Queue Task: Failed. rc = %d\n", rc);
  }
}

void fill_control_block(std::uint32_t spy_level) {
  kp_mcb = {};
  kp_mcb.spy_key = kv_spy_table_add_entry("CM", spy_level);
  kp_mcb.phone_ip = hwu_get_ip_address().value_or(base::Ipv4Address{});
  kp_mcb.server_ip = env_text("SYSTEM_IP").view();
  kp_mcb.kp_phone_id = env_text("PHONE_ID").view();
  kp_mcb.kp_phone_pass = env_text("PHONE_PASS").view();
  kp_mcb.primary_server_ip = kp_mcb.server_ip.view();
  kp_mcb.primary_phone_id = kp_mcb.kp_phone_id;
  kp_mcb.primary_phone_pass = kp_mcb.kp_phone_pass.view();
  kp_mcb.hook_report_mode = model().hook_report_mode;
  kp_mcb.wan_link = true;
  Xspy(kp_mcb.spy_key, SPY_EVENT, "%s[%d] kp_mcb.kp_phone_id=%s", __func__, __LINE__,
       kp_mcb.kp_phone_id.c_str());
}

}  // namespace

int kp_Task_create(std::uint32_t spy_level) {
  fill_control_block(spy_level);
  init_socket_for_kp();
  make_socket_for_signal();
  create_event_task();
  kp_signal_rx_task_create();

  if (aom_setup_start) {
    port::printf("kp_report_message: KP_IP_AOM_SETUP_REQ, retv = %d\n",
                 kp_report_message(KP_IP_AOM_SETUP_REQ));
    return 1;
  }
  kp_back_off();
  mDTMF_QueMake();
  mDTMF_Init();
  kp_report_message(KP_IDLE);
  return 1;
}

void kp_back_off() {
  constexpr int kLongestSeconds = 10;
  const base::MacAddress mac = hwu_get_mac_address();
  port::srand(std::accumulate(mac.bytes.begin(), mac.bytes.end(), 0U));
  port::taskDelay((port::rand() % kLongestSeconds + 1) * port::sysClkRateGet());
}

int kp_report_message(kp_event event, std::uint32_t id, std::uint32_t value, std::string_view text1,
                      std::string_view text2) {
  if (event_queue == nullptr) return 0;
  const RingResult result = mem_msg.post(event_queue, {event, id, value, text1, text2});
  if (result.outcome == RingResult::Outcome::refused) {
    port::printf("[%s]Queue error(rc=%d, count=%d)\n", __func__, result.rc, result.waiting);
  } else if (!result) {
    port::logMsg("[%s]: XqPost Error!\n", __func__);
  }
  return result ? 1 : 0;
}

}  // namespace orv
