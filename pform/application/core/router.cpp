// The router: queues events for the main task, and forwards requests in the caller's task.
#include "pform/application/core/router.h"

#include "pform/application/core/main_task.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/core/network_start.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/dtmf/dtmf_task.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/taskmonitor/call_test.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/application/ui/led_task.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "port/clock.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::size_t kRingSlots = 20;
constexpr std::uint8_t kShortestPacketTime = 10;

using Ring = MessageRing<appmain_msg, kRingSlots>;

Ring to_uiu_msg;
Ring to_network_msg;

int send(Ring& ring, const char* sender, const appmain_msg& message) {
  if (!main_mcb.mcb_main_ready) return 0;
  const RingResult result = ring.post(main_qid, message);
  if (result.outcome == RingResult::Outcome::refused) {
    port::logMsg("[%s]Queue error(rc=%d, count=%d)\n", sender, result.rc, result.waiting);
  } else if (!result) {
    port::logMsg("%s: XqPost Error!\n", sender);
  }
  return result ? 1 : 0;
}

/// The ring by which each dialect announces a call.
std::uint8_t incoming_call_pattern() {
  return kp_get_current_protocol() == PROTOCOL_HXR ? 1 : 9;
}

void note_pppoe_failure(std::uint8_t reason) {
  if (reason == PPPOE_LINK_FAIL) port::logMsg("NETWORK_EVENT_PPPOE: LINK FAIL\n");
  if (reason != PPPOE_AUTH_FAIL) return;
  pppoe_auth_fail = true;
  port::logMsg("NETWORK_EVENT_PPPOE: AUTH FAIL\n");
}

int cm_appmain_restart() {
  appmain_task_delete();
  return appmain_task_create();
}

/// Restarts a main task that has more waiting than one ring could have sent. Returns 0 when it did.
int cm_check_message(std::string_view name, bool verbose) {
  const int waiting = cm_message_count();
  if (verbose) port::logMsg("cm count in the message = %d\n", waiting);
  if (waiting <= static_cast<int>(kRingSlots)) return 1;
  port::logMsg("%.*s Successful return. cm count in the message = %d\n",
               static_cast<int>(name.size()), name.data(), waiting);
  cm_appmain_restart();
  return 0;
}

}  // namespace

int cm_send_to_uiu_message(std::uint8_t event, std::uint8_t key, std::uint32_t argument) {
  return send(to_uiu_msg, "cm_send_to_uiu_message()",
              {.event = EVENT_UIU,
               .kind = event,
               .key = key,
               .argument = argument,
               .sent_at = port::tickGet()});
}

int cm_send_to_network_message(std::uint8_t kind, std::uint8_t a, std::uint8_t b,
                               std::string_view text) {
  if (kind == NETWORK_EVENT_PPPOE) note_pppoe_failure(a);
  return send(to_network_msg, "cm_send_to_network_message()",
              {.event = EVENT_NETWORK, .kind = kind, .port = a, .state = b, .text = text});
}

int cm_send_to_dsp_message(std::uint8_t kind, std::uint8_t a, std::uint8_t b) {
  switch (kind) {
    case DSP_EVENT_MODE:
      dsp_action_api(a, b);
      break;
    case DSP_EVENT_TONE:
      dsp_tone_action_api(a, b);
      break;
    case DSP_EVENT_RING:
      dsp_ringtone_action_api(a, b);
      if (a == incoming_call_pattern()) lcs_send_message(LCS_RING);
      break;
    case DSP_EVENT_BEEP:
      dsp_beeptone_action_api(a);
      break;
    case DSP_EVENT_VOLUME:
      dsp_volume_action_api(a, b);
      break;
    case DSP_EVENT_ERROR:
      dsp_error_action_api();
      break;
    case DSP_EVENT_DTMF:
      key_buffer_for_dtmf(0, a, kTelephoneEventPayloadType);
      break;
    default:
      port::logMsg("APPMAIN: Unknown EVENT_DSP\n");
  }
  return 1;
}

int cm_send_to_rtp_message(std::uint8_t kind, std::uint8_t coding_type, std::uint8_t packet_time,
                           base::Endpoint local, base::Endpoint remote) {
  if (kind == RTP_EVENT_START) {
    Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[RTP] : RTP Start");
    if (packet_time < kShortestPacketTime) return 1;
    rtp_start_action_api(coding_type, packet_time, local, remote);
  } else if (kind == RTP_EVENT_STOP) {
    Xspy(main_mcb.mcb_spy_sm, SPY_EVENT, "[RTP] : RTP Stop");
    rtp_stop_action_api();
  }
  return 1;
}

int cm_send_to_lcd_message(std::uint8_t type, std::uint8_t command, std::uint8_t value,
                           std::string_view text) {
  lcd_report_message(type, command, value, text);
  return 1;
}

int cm_send_to_led_message(std::uint8_t type, std::uint32_t index, std::uint8_t colour,
                           std::uint8_t rate) {
  led_report_message(type, index, colour, rate);
  return 1;
}

int cm_message_count() {
  int waiting = 0;
  return XqInquiry(main_qid, &waiting) == MXP_OK ? waiting : 1;
}

SHELL_ROUTINE(cm_send_to_uiu_message);
SHELL_ROUTINE(cm_send_to_dsp_message);
SHELL_ROUTINE(cm_send_to_led_message);
SHELL_ROUTINE(cm_message_count);
SHELL_ROUTINE(cm_check_message);
SHELL_ROUTINE(cm_appmain_restart);

}  // namespace orv
