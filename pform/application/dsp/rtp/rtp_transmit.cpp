// The task "tMVX_RTPT", which takes RTP packets from the DSP and sends them to the peer.
#include <algorithm>
#include <utility>

#include "pform/application/dsp/dtmf/dtmf_task.h"
#include "pform/application/dsp/dtmf/event_sender.h"
#include "pform/application/dsp/loader/fifos.h"
#include "pform/application/dsp/rtp/media_slot.h"
#include "pform/application/dsp/rtp/srtp_sessions.h"
#include "pform/application/signalling/kp_mcb.h"
#include "port/console.h"
#include "port/sync.h"

namespace orv {
namespace {

constexpr std::size_t kReadSize = 1024;
constexpr std::size_t kRtpHeaderSize = 12;
/// The library's status for a sequence number that it has seen before.
constexpr int kSrtpReplayed = 9;

/// Between calls the task sleeps on this, and costs nothing.
port::SemId stream_begun = port::SemId::none;
/// Counts streams, so that the task also notices a stop and a start that it has slept through.
unsigned stream_number = 0;
bool first_srtp_error_status = false;

bool still_runs(unsigned stream) {
  return get_rtp_status() && stream == stream_number;
}

void report_protect_error(int status) {
  if (status != kSrtpReplayed) {
    port::logMsg("tx_polling->srtp_protect err status:%d\n", status);
  } else if (!std::exchange(first_srtp_error_status, true)) {
    port::logMsg("##rtp_manager_tx_polling - srtp_protect err status:%d\n", status);
  }
}

void send_voice(const MediaSlot& slot, base::Bytes packet) {
  SrtpBuffer<kReadSize> buffer;
  if (slot.secure) {
    const SrtpResult result = protect_packet(packet, buffer);
    if (result.status != 0) return report_protect_error(result.status);
    packet = result.packet;
  }
  if (port::sendto(slot.rtp_sock, packet, slot.control.remote_rtp) == port::ERROR) {
    port::printf("Error in sending rtp data\n");
  }
  port::taskDelay(1);
}

void forward(std::uint16_t logical_channel, base::Bytes packet) {
  const auto* slot = std::ranges::find_if(manager_info, [&](const MediaSlot& candidate) {
    return candidate.sends() && candidate.logical_channel == logical_channel;
  });
  if (slot == manager_info.end()) return;
  if (kp_mcb.dtmf_send && packet.size() >= kRtpHeaderSize &&
      mDTMF_SendCheck_sRTP(slot->rtp_sock, packet.first(kRtpHeaderSize), slot->control.remote_rtp,
                           slot->secure) == 0) {
    return;
  }
  send_voice(*slot, packet);
}

void rtp_manager_tx_polling(unsigned stream) {
  std::array<std::uint8_t, kReadSize> buffer;
  const std::size_t size = dsp_read_rtp_from_fifo(buffer);
  base::ByteReader records(base::Bytes{buffer}.first(size));
  while (records.remaining() > kVoiceRecordHeaderSize && still_runs(stream)) {
    const std::size_t length = records.be16();
    const std::uint16_t channel = records.be16() & kLogicalChannelMask;
    if (length <= kVoiceRecordHeaderSize) return;
    const base::Bytes packet = records.bytes(length - kVoiceRecordHeaderSize);
    if (!records.ok()) return;
    forward(channel, packet);
    records.skip(dsp_padded_length(length) - length);
  }
}

/// The last words and digits of one call must not reach the peer of the next.
void discard_leftovers() {
  std::array<std::uint8_t, kReadSize> buffer;
  while (dsp_read_rtp_from_fifo(buffer) != 0) {
  }
  discard_pending_digits();
  first_srtp_error_status = false;
}

void rtp_tx_task() {
  for (;;) {
    port::semTake(stream_begun, port::WAIT_FOREVER);
    const unsigned stream = stream_number;
    discard_leftovers();
    while (still_runs(stream)) {
      rtp_manager_tx_polling(stream);
      port::taskDelay(1);
    }
    discard_pending_digits();
  }
}

}  // namespace

void rtp_tx_task_create() {
  if (stream_begun != port::SemId::none) return;
  stream_begun = port::semBCreate(port::SemState::empty);
  port::taskSpawn("tMVX_RTPT", 4, 16384, rtp_tx_task);
}

void rtp_tx_begin_stream() {
  ++stream_number;
  port::semGive(stream_begun);
}

}  // namespace orv
