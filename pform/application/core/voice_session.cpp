// Starts and stops a call's voice: the SRTP sessions, the DSP channel and the media path.
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/application/dsp/rtp/srtp_sessions.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/taskmonitor/call_test.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/sync.h"

namespace orv {

std::uint8_t g_tx_coding_type = 0;
std::uint8_t g_ptime = 0;
bool g_headset_mode = false;

namespace {

constexpr std::uint8_t kShortTagAlgorithm = 1;
constexpr std::uint16_t kStopsPerSignal = 50;

struct Security {
  bool on = false;
  std::uint8_t algorithm = 0;
  kp_srtp_key local_key{};
  kp_srtp_key remote_key{};

  bool operator==(const Security&) const = default;
};

base::Endpoint current_remote;
Security current_srtp;

/// Both signalling tasks start and stop sessions, and a stop waits for the media tasks to end.
port::SemId session_lock() {
  static const port::SemId lock = port::semMCreate();
  return lock;
}

Security ordered_security() {
  if (!kp_mcb.srtp_on) return {};
  return {true, kp_mcb.srtp_algorithm, kp_mcb.srtp_key_a, kp_mcb.srtp_key_b};
}

/// Returns false when the running session is the one that is asked for.
bool make_way_for(base::Endpoint remote, const Security& security) {
  if (!main_mcb.mcb_rtp_run) return true;
  const bool same_remote = remote == current_remote;
  if (same_remote && !security.on) {
    port::printf("#### Same Destination !!!! ####\n");
    return false;
  }
  if (same_remote && security == current_srtp) {
    port::printf("#### sRTP Same Destination !!!! ####\n");
    return false;
  }
  rtp_stop_action_api();
  port::printf(same_remote
                   ? "############# sRTP is running #############\n sRTP stop and start again!!!\n"
                   : "############# RTP is running #############\n RTP stop and start again!!!\n");
  return true;
}

bool start_srtp(const Security& security) {
  port::logMsg(" RtpStartActionApi: g_srtp_start:%d\n", srtp_is_open());
  const SrtpSuite suite =
      security.algorithm == kShortTagAlgorithm ? SrtpSuite::tag_32_bits : SrtpSuite::tag_80_bits;
  if (!srtp_open(suite, security.local_key, security.remote_key)) return false;
  port::printf(" ################# SRTP Start !!! #################\n");
  return true;
}

void trace_step(const char* step) {
  if (main_mcb.mcb_headset) {
    Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[SM]rtp_action: HDSET mode. %s", step);
  } else {
    Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[SM]rtp_action: Normal mode(Hook %s). %s",
         main_mcb.mcb_hook_off ? "Off" : "On", step);
  }
}

void open_voice_channel(std::uint8_t coding_type, std::uint8_t packet_time) {
  g_tx_coding_type = coding_type;
  g_ptime = packet_time;
  g_headset_mode = main_mcb.mcb_headset;
  if (main_mcb.mcb_headset) main_mcb.headset_call = true;

  app_close_channel(0);
  trace_step("app_open_channel");
  app_open_channel(0, coding_type, packet_time);
  trace_step("app_voice_mode");
  app_voice_mode(0, call_begins_on_speaker());
  dsp_tone_off(0);
  if (main_mcb.mcb_mute) port::logMsg("rtp_start_action_api_2 -> mute on \n");
  restore_mute();
}

}  // namespace

bool call_begins_on_speaker() {
  return !main_mcb.mcb_headset && !main_mcb.mcb_hook_off;
}

void rtp_start_action_api(std::uint8_t coding_type, std::uint8_t packet_time, base::Endpoint local,
                          base::Endpoint remote) {
  port::logMsg("rtp_start_action_api\n");
  if (remote.address == base::Ipv4Address::broadcast()) return;

  const port::SemLock lock(session_lock());
  const Security security = ordered_security();
  if (!make_way_for(remote, security)) return;
  if (security.on && !start_srtp(security)) return;

  current_remote = remote;
  current_srtp = security;
  main_mcb.mcb_rtp_run = true;
  open_voice_channel(coding_type, packet_time);
  rtp_manager_control(RtpCommand::start, 0, local, remote, packet_time, RTP_SEND_RECEIVE,
                      RTP_START_NORMAL);
  increse_total_call();
}

void rtp_stop_action_api() {
  const port::SemLock lock(session_lock());
  if (std::exchange(main_mcb.mcb_rtp_run, false) && ++main_mcb.rtp_stop_count == kStopsPerSignal) {
    main_mcb.rtp_stop_count = 0;
    rtp_set_media_signal(1);
  }
  main_mcb.headset_call = false;

  rtp_manager_control(RtpCommand::stop, 0, {}, {}, 0, 0, RTP_STOP_ALL);
  if (srtp_is_open()) {
    port::logMsg("srtp close...\n");
    srtp_close();
  }
  current_srtp = {};
  app_idle_mode(0);
}

void rtp_set_media_signal(std::uint32_t value) {
  main_mcb.media_signal = value;
}

std::uint32_t rtp_get_media_signal() {
  return main_mcb.media_signal;
}

SHELL_ROUTINE(rtp_stop_action_api);
SHELL_ROUTINE(rtp_set_media_signal);
SHELL_ROUTINE(rtp_get_media_signal);

}  // namespace orv
