// The tasks "CALLTS" and "LCS", and the call counters.
#include "pform/application/taskmonitor/call_test.h"

#include <algorithm>

#include "pform/application/signalling/events.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

// Function keys, by their codes in the signalling protocol.
constexpr std::uint32_t kSpeakerKey = 40;
constexpr std::uint32_t kSendKey = 78;

constexpr port::Ticks kBetweenDigits = 50;
constexpr int kMsAllowedPerDigit = 50;
constexpr port::Ticks kBeforeResponseKey = 500;
constexpr std::size_t kEventSlots = 20;
constexpr mxp_events kEventMask = 48;

constexpr const char* kCounterRule = "###################################\n";
constexpr const char* kPlanRule = "**************************************\n";

std::uint32_t test_start = 0;
base::FixedText<9> auto_call_number;
int orv_call_test_mode = 0;
int orv_call_setup_time = 0;
int orv_call_comm_time = 0;
int orv_call_idle_time = 0;

int tx_call_try_count = 0;
int call_try_count = 0;
std::uint32_t rtp_call_show = 0;

std::uint32_t lcs_start_flag = 0;
std::uint32_t lcs_response_key = 0;
int lcs_response_time = 1;
mxp_queue* lcs_queue = nullptr;
MessageRing<std::uint8_t, kEventSlots> lcs_events;

void wait_ms(std::int64_t milliseconds) {
  port::taskDelay(port::ms_to_ticks(std::max<std::int64_t>(milliseconds, 0)));
}

// The counters

void set_tx_call(int count) {
  tx_call_try_count = count;
}

void set_total_call(int count) {
  call_try_count = count;
}

void clear_tx_call() {
  set_tx_call(0);
}

void clear_total_call() {
  set_total_call(0);
}

/// A counter that was set to the largest number wraps.
void count_one(int& counter) {
  counter = static_cast<int>(static_cast<unsigned>(counter) + 1);
}

void increse_tx_call(bool print) {
  count_one(tx_call_try_count);
  if (!print) return;
  port::printf("%s# Signal count = %04d  \n# RTP    count = %04d  \n%s", kCounterRule,
               tx_call_try_count, call_try_count, kCounterRule);
}

void show_tx_call() {
  port::printf("%s# Signal count = %04d         \n%s", kCounterRule, tx_call_try_count,
               kCounterRule);
}

void show_total_call() {
  port::printf("%s# RTP count = %04d            \n%s", kCounterRule, call_try_count, kCounterRule);
}

int autocall_ready() {
  clear_total_call();
  rtp_call_show = 1;
  show_total_call();
  return 1;
}

// Calling

void print_plan() {
  port::console_write(kPlanRule);
  port::console_write(orv_call_test_mode == 0 ? "* Call Test : ORV to ORV\t\t\t  \n"
                                              : "* Call Test : ORV to Test Device\t  \n");
  port::console_write(kPlanRule);
  port::printf("* setup time : %d(msec)                \n", orv_call_setup_time);
  port::printf("* comm  time : %d(msec)                \n", orv_call_comm_time);
  port::printf("* idle  time : %d(msec)                \n", orv_call_idle_time);
  port::console_write(kPlanRule);
}

void place_call() {
  const auto number = auto_call_number;
  for (const char digit : number.view()) {
    kp_report_message(KP_EVENT_KEY_DIGIT, static_cast<std::uint32_t>(digit - '0'));
    port::taskDelay(kBetweenDigits);
  }
  wait_ms(orv_call_setup_time - kMsAllowedPerDigit * static_cast<std::int64_t>(number.size()));
  if (orv_call_test_mode == 0) kp_report_message(KP_EVENT_KEY_FUNCTION, kSendKey);
  wait_ms(orv_call_comm_time);
  kp_report_message(KP_EVENT_KEY_FUNCTION, kSpeakerKey);
  wait_ms(orv_call_idle_time);
  increse_tx_call(true);
}

void call_test_task() {
  clear_tx_call();
  clear_total_call();
  print_plan();
  if (auto_call_number.empty()) return;
  while (test_start != 0) place_call();
  port::printf("\n\n");
}

// Answering

void answer() {
  port::console_write(lcs_response_key != 0 ? "incomming LCS_RING!\n"
                                            : "incomming AutoCall_RING!\n");
  wait_ms(lcs_response_time);
  kp_report_message(KP_EVENT_KEY_FUNCTION, kSpeakerKey);
  if (lcs_response_key == 0) return;
  port::taskDelay(kBeforeResponseKey);
  kp_report_message(KP_EVENT_KEY_DIGIT, lcs_response_key);
}

void lcs_task(mxp_word /*argument*/) {
  autocall_ready();
  while (const auto event = receive_message<std::uint8_t>(lcs_queue)) {
    if (*event == LCS_RING) answer();
  }
}

void create_answering_task() {
  const port::PreemptionLock until_it_has_its_queue;
  mxp_tcb* task = nullptr;
  if (const int rc = XtCreate({"LCS", 150, 0x8000}, lcs_task, 0, &task)) {
    port::printf("LCS Task: Failed. rc = %d\n", rc);
  } else if (const int queue_rc = XqCreate({"LCSQ", kEventSlots, task, kEventMask}, &lcs_queue)) {
    port::printf("LCS Queue Task: Failed. rc = %d", queue_rc);
    XtDelete(task);
  }
}

int lcs_ready(bool on, std::uint32_t response_key, int response_time) {
  lcs_start_flag = on ? 1 : 0;
  if (!on) return 0;
  lcs_response_key = response_key;
  if (response_time != 0) lcs_response_time = response_time;
  if (lcs_queue == nullptr) create_answering_task();
  return 0;
}

}  // namespace

int start_call_test(std::string_view number, const CallTestPlan& plan) {
  if (std::min({plan.setup_time, plan.comm_time, plan.idle_time}) < 1) {
    port::printf("setting time is short. must longer than 1 secs\n");
    return -1;
  }
  auto_call_number = number;
  orv_call_test_mode = plan.test_mode;
  orv_call_setup_time = plan.setup_time;
  orv_call_comm_time = plan.comm_time;
  orv_call_idle_time = plan.idle_time;
  test_start = 1;
  port::printf("Auto Call Start => %s\n", auto_call_number.c_str());
  // A test that is running takes the new plan; a second task would mix its digits with the first's.
  if (port::taskNameToId("CALLTS") == port::TaskId::none) {
    port::taskSpawn("CALLTS", 100, 0x8000, call_test_task);
  }
  return 0;
}

void orv_test_start(std::uint32_t value) {
  test_start = value;
}

void increse_total_call() {
  count_one(call_try_count);
  if (rtp_call_show != 0) show_total_call();
}

int lcs_send_message(std::uint8_t event) {
  if (lcs_start_flag == 0) return 1;
  const RingResult result = lcs_events.post(lcs_queue, event);
  if (result.outcome == RingResult::Outcome::refused) {
    port::printf("[%s]Queue error(rc=%d, count=%d)\n", __func__, result.rc, result.waiting);
  } else if (!result) {
    port::printf("lcs_send_message(): XqPost Error!\n");
  }
  return result ? 1 : 0;
}

SHELL_ROUTINE(orv_test_start);
SHELL_ROUTINE(clear_tx_call);
SHELL_ROUTINE(set_tx_call);
SHELL_ROUTINE(increse_tx_call);
SHELL_ROUTINE(show_tx_call);
SHELL_ROUTINE(clear_total_call);
SHELL_ROUTINE(set_total_call);
SHELL_ROUTINE(increse_total_call);
SHELL_ROUTINE(show_total_call);
SHELL_ROUTINE(autocall_ready);
SHELL_ROUTINE(lcs_ready);
SHELL_ROUTINE(lcs_send_message);
SHELL_VARIABLE(test_start);
SHELL_VARIABLE(orv_call_test_mode);
SHELL_VARIABLE(orv_call_setup_time);
SHELL_VARIABLE(orv_call_comm_time);
SHELL_VARIABLE(orv_call_idle_time);
SHELL_VARIABLE(tx_call_try_count);
SHELL_VARIABLE(call_try_count);
SHELL_VARIABLE(rtp_call_show);
SHELL_VARIABLE(lcs_start_flag);
SHELL_VARIABLE(lcs_response_key);
SHELL_VARIABLE(lcs_response_time);

}  // namespace orv
