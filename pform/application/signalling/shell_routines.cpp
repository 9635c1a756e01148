// The routines with which a developer looks at the signalling client, and nudges it.
#include "pform/application/core/media_actions.h"
#include "pform/application/signalling/receiver.h"
#include "pform/application/signalling/timers.h"
#include "pform/application/signalling/transport.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/sync.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr port::Ticks kSignalCheckPeriod = 1000;

int signalling_descriptor() {
  return static_cast<int>(kp_mcb.kp_phone_sock_fd);
}

void kp_show_status(bool print, bool dump) {
  LOW_RX_MESSEAGE_DEBUG = dump;
  if (!print) return;
  port::printf("proto_search\t= %d\n", kp_mcb.proto_search);
  port::printf("protocol     \t= %s\n", kp_is_hxr() ? "HXR" : "KP");
  port::printf("place_mode     \t= %d\n", kp_mcb.place_mode);
  port::printf("kp_phone_port   = %d\n", kp_mcb.kp_phone_port);
  port::printf("kp_rtpport      = %d\n", kp_mcb.kp_rtpport);
  port::printf("wqn_port        = %d\n", kp_mcb.wqn_port);
  port::printf("spk_use         = %d\n", 0);
  port::printf("hook_status     = %d\n", kp_mcb.hook_status);
  port::printf("phone_start_time = %d\n", kp_mcb.phone_start_time);
  port::printf("auth_success    = %d\n", kp_mcb.auth_success);
  port::printf("link_test_ttl   = %d\n", kp_mcb.link_test_ttl);
  port::printf("wan_link        = %d\n", kp_mcb.wan_link);
  port::printf("network_error   = %d\n", kp_mcb.network_error);
  port::printf("auth_success    = %s\n", kp_mcb.auth_success ? "TRUE" : "FALSE");
  port::printf("PHONE_START fail= %d\n", kp_mcb.auth_fail_count);
  port::printf("LINK TEST fail  = %d\n", kp_mcb.link_fail_count);
  port::printf("kp_phone_sock_fd =%d\n", signalling_descriptor());
  port::printf("kp_media_sock_fd =%d\n", 0);
  port::printf("frame_size =%d\n", kp_mcb.frame_size);
}

void link_test_timer_stop() {
  alive_timer.stop();
}

void check_link_test_timer() {
  port::printf("%s\n", alive_timer.is_active() ? " Link Test timer active !!!"
                                               : " Link Test timer stop !!! ");
  port::printf(" Link stop line = %d, Link start line = %d\n", alive_timer.stop_line(),
               alive_timer.start_line());
}

bool take_media_signal() {
  if (rtp_get_media_signal() == 0) return false;
  rtp_set_media_signal(0);
  return true;
}

/// Never returns: spawn it.
void kp_signal_check_task() {
  for (;;) {
    port::taskDelay(kSignalCheckPeriod);
    if (!take_media_signal()) continue;
    port::printf("^^^^^^^^^ kp_signal_check_task ^^^^^^^^^^^^^\n");
    kp_signal_restart();
  }
}

void kp_check_signal() {
  if (!take_media_signal()) return;
  port::printf("kp signal port closed. and start\n");
  port::printf("############### 1. close : kp_mcb.kp_phone_sock_fd = %d\n",
               signalling_descriptor());
  close_socket_for_signal();
  make_socket_for_signal();
  port::printf("############### 2. open  : kp_mcb.kp_phone_sock_fd = %d\n",
               signalling_descriptor());
}

port::SemId sem_signalport_usable() {
  static const port::SemId semaphore = port::semBCreate(port::SemState::full);
  return semaphore;
}

int sysSemBGet_signal() {
  return port::semTake(sem_signalport_usable(), port::WAIT_FOREVER);
}

int sysSemBRelease_signal() {
  return port::semGive(sem_signalport_usable());
}

}  // namespace

SHELL_VARIABLE(current_server_index);
SHELL_ROUTINE(kp_show_status);
SHELL_ROUTINE(link_test_timer_stop);
SHELL_ROUTINE(check_link_test_timer);
SHELL_ROUTINE(kp_signal_check_task);
SHELL_ROUTINE(kp_check_signal);
SHELL_ROUTINE(sysSemBGet_signal);
SHELL_ROUTINE(sysSemBRelease_signal);
SHELL_ROUTINE(kp_get_current_protocol);
SHELL_ROUTINE(kp_get_tos);
SHELL_ROUTINE(kp_set_tos);
SHELL_ROUTINE(get_v_port);
SHELL_ROUTINE(set_dtmf_send);

}  // namespace orv
