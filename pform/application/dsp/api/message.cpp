// Frames a command and writes it into the DSP's control FIFO.
#include "pform/application/dsp/api/message.h"

#include <algorithm>
#include <array>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/loader/fifos.h"
#include "port/shell.h"

namespace orv {
namespace {

/// No command has more.
constexpr std::size_t kMaxPayloadWords = 64;

int write_under_lock(base::Bytes message) {
  const port::SemLock lock(dsp_command_lock());
  return dsp_write_sig_to_fifo(message);
}

/// Tries the DSP with a malformed record, in the control FIFO (0) or the voice FIFO (1).
int make_dsp_error(int kind) {
  static constexpr std::array<std::uint8_t, 100> dsp_error{};
  if (kind == 0) return write_under_lock(dsp_error);
  return kind == 1 ? dsp_write_rtp_to_fifo(dsp_error) : 0;
}

}  // namespace

int dsp_send_msg(int channel, std::uint16_t code, base::Bytes payload, const char* trace_name,
                 int priority) {
  const std::size_t length = dsp_msg_hdr::kSize + payload.size();
  const unsigned addressee = channel == kDspNoChannel ? 0 : static_cast<unsigned>(channel) + 1;
  std::array<std::uint8_t, kDspMessageCapacity> buffer{};
  base::ByteWriter out(buffer);
  out.be16(length).be16((priority << kDspChannelBits) + addressee).be16(code).be16(0);
  out.bytes(payload).fill(dsp_padded_length(length) - length);
  if (!out.ok()) return kDspSendFailed;

  if (!dsp_write_with_retries(write_under_lock, out.written())) {
    Xspy(dspapi_spy_key(), SPY_MINOR, "DSPAPI:TCID(%d) can't write signal MSG(timeout, msg=%d)",
         channel, code);
    dsp_error_action_api();
    return kDspSendFailed;
  }
  const int written = static_cast<int>(out.size());
  if (channel == kDspNoChannel) {
    Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI:TCID(*) Tx='%s'(%d), Len=%d", trace_name, code,
         written);
  } else {
    Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI:TCID(%d) Tx='%s'(%d), Len=%d", channel, trace_name,
         code, written);
  }
  return 0;
}

int DspCommand::send(int channel, std::span<const int> values) const {
  std::array<std::uint8_t, 2 * kMaxPayloadWords> payload{};
  base::ByteWriter out(payload);
  for (const int value : values) out.be16(static_cast<std::uint16_t>(value));
  out.fill(2 * (words - std::min(words, values.size())));
  return out.ok() ? dsp_send_msg(channel, code, out.written(), trace_name) : kDspSendFailed;
}

port::SemId dsp_command_lock() {
  static const port::SemId lock = port::semMCreate();
  return lock;
}

SpyKey dspapi_spy_key() {
  return main_mcb.mcb_spy_dspapi;
}

SHELL_ROUTINE(make_dsp_error);

}  // namespace orv
