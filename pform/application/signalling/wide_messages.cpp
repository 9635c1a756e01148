// The wide messages: how each is framed, and where it goes.
#include "pform/application/signalling/wide_messages.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pform/application/core/router.h"
#include "pform/application/signalling/protocol_keys.h"
#include "pform/application/signalling/transport.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint8_t kTelephoneEventPayloadType = 101;

/// An HXR server's answer may name another address for its messages.
enum class To { named_address, server };

struct Format {
  kp_wide_id id;
  std::uint16_t kp_bytes;
  std::uint16_t hxr_bytes;
  kp_family hxr_family = FAMILY_WIDE_HXR;
  To hxr_destination = To::named_address;
};

constexpr Format kFormats[] = {
    {WIDE_EVENT_DATA, 2, 2},
    {WIDE_INITIAL_REQ, 1, 1, FAMILY_WIDE, To::server},
    {WIDE_UPGRADE_LOCK, 2, 2},
    {WIDE_PROGRAM_BUSY, 2, 2, FAMILY_WIDE},
    {WIDE_DIGIT_STR, 18, 18},
    {WIDE_DATA_REQ, 2, 2},
    {WIDE_INITIAL_END, 0, 0, FAMILY_WIDE_HXR, To::server},
    {WIDE_LOGOUT_RESP, 1, 1, FAMILY_WIDE, To::server},
    {WIDE_HANDSET_MODE, 0, 2, FAMILY_WIDE_HXR, To::server},
    {WIDE_RR_MSG, 2, 2, FAMILY_WIDE},
    // Features that a server may offer and this telephone does not use. Their payloads are blank.
    {WIDE_PHONE_DB0, 202, 58},
    {WIDE_PROGRAM_MSG, 80, 80},
    {WIDE_VDIAL_NUMBER, 262, 262},
    {WIDE_SOFT_KEY, 1, 1},
    {WIDE_PROG_KEY, 1, 1},
    {WIDE_CONF_GROUP, 1216, 1216},
    {WIDE_CONF_DIAL, 1, 1},
    {WIDE_CONF_SET, 12, 44},
    {WIDE_CONF_DELETE, 12, 1},
    {WIDE_CONF_ADD, 12, 12},
    {WIDE_CONF_TRANS, 4, 4},
    {WIDE_TEXT_MSG, 160, 160},
    {WIDE_TEXT_SEND, 6, 6},
    {WIDE_SMS_SEND, 96, 96},
    {WIDE_SMS_OPEN, 2, 2},
    {WIDE_SMS_CLEAR, 8, 12},
    {WIDE_SMS_TEXT, 96, 96},
    {WIDE_SPOT_CHOICE, 10, 10},
    {WIDE_EXEC_STATE, 6, 6},
    {WIDE_EXEC_DATA, 4, 4},
};

/// The payload begins with `content`, and the rest of it is zero.
int send(kp_wide_id id, base::Bytes content = {}) {
  const Format& format = *std::ranges::find(kFormats, id, &Format::id);
  const bool hxr = kp_is_hxr();
  PhoneMessage message(hxr ? format.hxr_family : FAMILY_WIDE, id,
                       hxr ? format.hxr_bytes : format.kp_bytes);
  message.payload().bytes(content);
  if (id != WIDE_RR_MSG) message.trace();
  const bool to_named_address = hxr && format.hxr_destination == To::named_address;
  return to_named_address ? tx_with_hxr_system(message) : tx_with_kp_system(message);
}

int send_pair(kp_wide_id id, std::uint8_t first, std::uint8_t second = 0) {
  return send(id, std::array{first, second});
}

int kp_fn_wide_digit_str(std::string_view digits, bool flag, int call_type) {
  if (call_type != 0 && call_type != 1 && call_type != 255) {
    port::printf("unknown call type\n");
    call_type = 0;
  }
  std::array<std::uint8_t, 18> content{};
  base::ByteWriter(content)
      .text(digits, 15)
      .u8(0)
      .u8(flag)
      .u8(static_cast<std::uint8_t>(call_type));
  return send(WIDE_DIGIT_STR, content);
}

}  // namespace

int kp_fn_wide_event_data(WideEvent type, std::uint8_t code) {
  const int sent = send_pair(WIDE_EVENT_DATA, static_cast<std::uint8_t>(type), code);
  if (type == WideEvent::digit && code <= KP_KEY_SHARP && kp_mcb.dtmf_send) {
    cm_send_to_dsp_message(DSP_EVENT_DTMF, code, kTelephoneEventPayloadType);
  }
  return sent;
}

int kp_fn_wide_upgrade_lock(bool lock) {
  return send_pair(WIDE_UPGRADE_LOCK, lock);
}

int kp_fn_wide_data_req(std::uint8_t section_id) {
  return send_pair(WIDE_DATA_REQ, 0, section_id);
}

int kp_fn_wide_logout_resp() {
  return send(WIDE_LOGOUT_RESP);
}

int kp_fn_wide_rr_msg() {
  return send_pair(WIDE_RR_MSG, 1, 0xFF);
}

// Only a developer sends the others, to try a server with.
SHELL_ROUTINE(kp_fn_wide_digit_str);
SHELL_ROUTINE_AS(kp_fn_wide_program_busy,
                 [](bool busy) { return send_pair(WIDE_PROGRAM_BUSY, busy); });
SHELL_ROUTINE_AS(kp_fn_wide_initial_req, [] { return send(WIDE_INITIAL_REQ); });
SHELL_ROUTINE_AS(kp_fn_wide_initial_end, [] { return send(WIDE_INITIAL_END); });
SHELL_ROUTINE_AS(kp_fn_wide_handset_mode, [] { return kp_is_hxr() ? send(WIDE_HANDSET_MODE) : 0; });
SHELL_ROUTINE_AS(kp_fn_wide_phone_db0, [] { return send(WIDE_PHONE_DB0); });
SHELL_ROUTINE_AS(kp_fn_wide_program_msg_t, [] { return send(WIDE_PROGRAM_MSG); });
SHELL_ROUTINE_AS(kp_fn_wide_vdial_number, [] { return send(WIDE_VDIAL_NUMBER); });
SHELL_ROUTINE_AS(kp_fn_wide_soft_key, [] { return send(WIDE_SOFT_KEY); });
SHELL_ROUTINE_AS(kp_fn_wide_prog_key, [] { return send(WIDE_PROG_KEY); });
SHELL_ROUTINE_AS(kp_fn_wide_conf_group, [] { return send(WIDE_CONF_GROUP); });
SHELL_ROUTINE_AS(kp_fn_wide_conf_dial, [] { return send(WIDE_CONF_DIAL); });
SHELL_ROUTINE_AS(kp_fn_wide_conf_set, [] { return send(WIDE_CONF_SET); });
SHELL_ROUTINE_AS(kp_fn_wide_conf_delete, [] { return send(WIDE_CONF_DELETE); });
SHELL_ROUTINE_AS(kp_fn_wide_conf_add, [] { return send(WIDE_CONF_ADD); });
SHELL_ROUTINE_AS(kp_fn_wide_conf_trans, [] { return send(WIDE_CONF_TRANS); });
SHELL_ROUTINE_AS(kp_fn_wide_text_msg, [] { return send(WIDE_TEXT_MSG); });
SHELL_ROUTINE_AS(kp_fn_wide_text_send, [] { return send(WIDE_TEXT_SEND); });
SHELL_ROUTINE_AS(kp_fn_wide_sms_send, [] { return send(WIDE_SMS_SEND); });
SHELL_ROUTINE_AS(kp_fn_wide_sms_open, [] { return send(WIDE_SMS_OPEN); });
SHELL_ROUTINE_AS(kp_fn_wide_sms_cancel, [] { return send(WIDE_SMS_CLEAR); });
SHELL_ROUTINE_AS(kp_fn_wide_sms_buff, [] { return send(WIDE_SMS_TEXT); });
SHELL_ROUTINE_AS(kp_fn_wide_spot_choice, [] { return send(WIDE_SPOT_CHOICE); });
SHELL_ROUTINE_AS(kp_fn_wide_exec_state, [] { return send(WIDE_EXEC_STATE); });
SHELL_ROUTINE_AS(kp_fn_wide_exec_data, [] { return send(WIDE_EXEC_DATA); });

}  // namespace orv
