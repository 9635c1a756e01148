// The task "DSPR", which reads what the DSP reports and hands each message to its handler.
#include "pform/application/dsp/api/indications.h"

#include <algorithm>
#include <array>

#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/api/handlers.h"
#include "pform/application/dsp/api/message.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/loader/fifos.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"

namespace orv {
namespace {

constexpr mxp_task_attr kTask{"DSPR", 10, 8192};
constexpr int kPollMs = 10;

void trace_name(const DspIndication& message) {
  message.trace();
}

/// For a message that concerns no channel.
void trace_name_alone(const DspIndication& message) {
  Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI:TCID(*) Rx='%s'", message.trace_name);
}

void d2m_ready_indication(const DspIndication& /*message*/) {
  Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI: TCID(*) Rx='ready_indication'");
  app_open_channel(0, gw_config_record.coding_type, gw_config_record.packet_time);
  app_open_channel(1, kCodingG723, 30);
  dsp_gain_ctrl(1, 15, 0, 0, 30, 0);
  app_set_dsp_status(1, ChannelState::IDLE);
  app_speaker_reconfig(0);
  app_set_dsp_status(0, ChannelState::IDLE);
}

void d2m_analog_codec_register_rtn(const DspIndication& message) {
  Xspy(dspapi_spy_key(), SPY_ENTER, "DSP %01dch: Addr:0x%08x, Data:0x%08x, Mask:0x%08x",
       message.channel, message.signed_word(1), message.signed_word(2), message.signed_word(3));
}

void d2m_debug_info(const DspIndication& message) {
  const std::string_view text = base::ByteReader(message.payload).text(message.payload.size());
  Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI:TCID(%d) Rx='debug_info' msg='%s'", message.channel,
       base::FixedText<200>(text).c_str());
}

void d2m_dtmf_digit(const DspIndication& message) {
  Xspy(dspapi_spy_key(), SPY_ENTER,
       "DSPAPI:TCID(%d) Rx='dtmf_digit digit=%d, on/off=%d, timestamp=%d", message.channel,
       message.word(0), message.word(1), message.word(2));
}

void d2m_general_ack(const DspIndication& message) {
  Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI:TCID(%d) Rx='general_ack' by=%d(%s)", message.channel,
       message.word(1), message.word(2) == 1 ? "processing" : "action");
}

struct IndicationRow {
  std::uint16_t code;
  const char* name;
  void (*handler)(const DspIndication&);
};

constexpr IndicationRow kIndications[] = {
    {66, "get_error_stat", d2m_get_error_stat},
    {67, "get_rxtx_stat", d2m_get_rxtx_stat},
    {68, "get_levels", d2m_get_levels},
    {71, "pcm_pkttrace", trace_name},
    {72, "memory_read", trace_name_alone},
    {74, "get_ecpath_coeff", trace_name},
    {75, "get_ec_dbgstat", d2m_get_ec_dbgstat},
    {80, "ready_indication", d2m_ready_indication},
    {81, "debug_trace", trace_name_alone},
    {85, "analog_codec_register_rtn", d2m_analog_codec_register_rtn},
    {87, "get_gains", d2m_get_gains},
    {89, "voice_notification", trace_name},
    {92, "get_bert_stats", trace_name},
    {97, "alarm_indication", d2m_alarm_indication},
    {98, "debug_info", d2m_debug_info},
    {99, "dtmf_digit", d2m_dtmf_digit},
    {100, "restart_indication", d2m_restart_indication},
    {101, "status_response", trace_name},
    {105, "error_indication", d2m_error_indication},
    {109, "receive_packet", trace_name},
    {112, "receive_packet_violation", d2m_receive_pkt_violation},
    {117, "general_ack", d2m_general_ack},
    {118, "digitsig_tone_generation_done", trace_name_alone},
    {123, "sys_dbg_response", trace_name},
    {124, "sys_dbg_response", trace_name},
    {129, "get_vqm_stats", trace_name},
    {130, "net_packet_violation", trace_name},
    {135, "get_security_stat", trace_name},
    {136, "get_aer_dbgsta", trace_name},
    {137, "get_autio_stat", trace_name},
    {1033, "get_network_stat", d2m_get_network_stat},
    {1044, "req_mem_chksum", trace_name},
    {1052, "get_agc_dbgstat", d2m_get_agc_dbgstat},
    {2082, "sys_chksum", trace_name},
    {24576, "compound_msg", trace_name},
};

void proc_recv_msg(std::uint16_t code, int channel, base::Bytes payload) {
  const auto* row = std::ranges::find(kIndications, code, &IndicationRow::code);
  if (row == std::end(kIndications)) {
    Xspy(dspapi_spy_key(), SPY_MINOR, "DSPAPI:TCID(%d) Rx='unknown message - %d'", channel, code);
    return;
  }
  row->handler({channel, row->name, payload});
}

}  // namespace

void DspIndication::trace(SpyLevel level) const {
  Xspy(dspapi_spy_key(), level, "DSPAPI:TCID(%d) Rx='%s'", channel, trace_name);
}

void dsp_recv_msg(base::Bytes messages) {
  base::ByteReader in(messages);
  while (in.remaining() >= dsp_msg_hdr::kSize) {
    const dsp_msg_hdr header{in.be16(), in.be16(), in.be16()};
    const std::size_t length = std::max<std::size_t>(header.length, dsp_msg_hdr::kSize);
    const base::Bytes payload = in.skip(2).bytes((length + 1) / 2 * 2 - dsp_msg_hdr::kSize);
    if (!in.ok()) return;
    const int addressee = header.channel_word & ((1 << kDspChannelBits) - 1);
    proc_recv_msg(header.code, std::max(addressee - 1, 0), payload);
    in.seek(dsp_padded_length(in.position()));
  }
}

void dsp_ctrlmsg_read_task(std::uintptr_t /*unused*/) {
  std::array<std::uint8_t, kDspMessageCapacity> buffer{};
  for (;;) {
    dsp_recv_msg(std::span(buffer).first(dsp_read_sig_from_fifo(buffer)));
    port::taskDelay(port::ms_to_ticks(kPollMs));
  }
}

void dspMessageTaskCreate() {
  main_mcb.mcb_spy_dspapi = kv_spy_table_add_entry("DSPAPI", main_mcb.mcb_spy_level);
  mxp_tcb* task = nullptr;
  // A boot from the shell must not give the FIFO a second reader.
  if (XtIdentify(kTask.name, &task) == MXP_OK) return;
  if (const int rc = XtCreate(kTask, dsp_ctrlmsg_read_task, 0, &task); rc != MXP_OK) {
    Xspy(dspapi_spy_key(), SPY_MINOR, "DSPAPI:DSP control message read task: Failed. rc = %d", rc);
  }
}

}  // namespace orv
