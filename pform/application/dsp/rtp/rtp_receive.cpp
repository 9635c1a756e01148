// A slot's receive task, which hands the peer's RTP packets to the DSP.
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/loader/fifos.h"
#include "pform/application/dsp/rtp/media_slot.h"
#include "pform/application/dsp/rtp/srtp_sessions.h"
#include "pform/application/signalling/kp_mcb.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr std::size_t kLongestPacket = 512;
constexpr std::uint16_t kVoiceChannelWord = 0x7800;
constexpr port::Ticks kLinkDownTicks = 50;

void hand_to_dsp(const MediaSlot& slot, base::Bytes packet) {
  std::array<std::uint8_t, kVoiceRecordHeaderSize + kLongestPacket> buffer;
  const std::size_t length = kVoiceRecordHeaderSize + packet.size();
  base::ByteWriter record(buffer);
  record.be16(length)
      .be16(kVoiceChannelWord | slot.logical_channel)
      .bytes(packet)
      .fill(dsp_padded_length(length) - length);
  if (dsp_write_with_retries(dsp_write_rtp_to_fifo, record.written())) return;
  port::printf("RTPTASK: Can't write rtp pkt to dsp\n");
  dsp_error_action_api();
}

void rtp_manager_rx_polling(const MediaSlot& slot) {
  if (!kp_mcb.wan_link) {
    port::taskDelay(kLinkDownTicks);
    return;
  }
  if (!slot.receives() || port::select(slot.rtp_sock, port::NO_WAIT) != 1) return;

  alignas(std::uint32_t) std::array<std::uint8_t, kLongestPacket> buffer;
  base::Endpoint sender;
  const int length = port::recvfrom(slot.rtp_sock, buffer, &sender);
  // The port is not compared: a gateway may send from another than it listens on.
  if (length <= 0 || sender.address != slot.control.remote_rtp.address) return;

  const base::MutableBytes packet = std::span(buffer).first(length);
  if (!slot.secure) return hand_to_dsp(slot, packet);
  const SrtpResult result = unprotect_packet(packet);
  if (result.status == 0) return hand_to_dsp(slot, result.packet);
  port::logMsg("rtp_manager_rx_polling - srtp_unprotect err status:%d\n", result.status);
}

}  // namespace

void rtp_rx_task(std::uintptr_t slot_index) {
  const MediaSlot& slot = manager_info[slot_index];
  while (slot.is_live()) {
    rtp_manager_rx_polling(slot);
    port::taskDelay(kReceivePollTicks);
  }
}

}  // namespace orv
