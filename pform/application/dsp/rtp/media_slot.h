// What the media manager and its tasks share: the slots, and each task's entry.
#pragma once

#include <array>
#include <cstdint>

#include "pform/application/dsp/rtp/rtp_manager.h"
#include "port/socket.h"
#include "port/task.h"

namespace orv {

struct rtp_ctrl_msg {
  RtpCommand command{};
  std::uint8_t tcid = 0;
  base::Endpoint local_rtp;
  base::Endpoint remote_rtp;
  std::uint32_t ptime = 0;
  std::uint32_t direction = 0;
  RtpMode mode{};

  [[nodiscard]] base::Endpoint local_rtcp() const { return above(local_rtp); }
  [[nodiscard]] base::Endpoint remote_rtcp() const { return above(remote_rtp); }

 private:
  static base::Endpoint above(base::Endpoint rtp) {
    return {rtp.address, static_cast<std::uint16_t>(rtp.port + 1)};
  }
};

struct MediaSlot {
  bool running = false;
  rtp_ctrl_msg control;  ///< The message that opened it.
  /// Fixed at the start, so that a stream which loses its SRTP session falls silent, not clear.
  bool secure = false;
  std::uint16_t logical_channel = 0;  ///< Its number in the DSP's voice records.
  port::SocketId rtp_sock = port::SocketId::none;
  port::SocketId rtcp_sock = port::SocketId::none;
  port::TaskId rx_task = port::TaskId::none;
  port::TaskId rtcp_task = port::TaskId::none;

  [[nodiscard]] bool is_live() const { return running && get_rtp_status(); }
  [[nodiscard]] bool sends() const { return running && (control.direction & RTP_SEND) != 0; }
  [[nodiscard]] bool receives() const { return running && (control.direction & RTP_RECEIVE) != 0; }
};

inline std::array<MediaSlot, 3> manager_info;

/// The slot that was opened last.
MediaSlot& last_media_slot();

/// A voice record is its length, this header included, then a channel word, then the RTP packet.
inline constexpr std::size_t kVoiceRecordHeaderSize = 4;
inline constexpr std::uint16_t kLogicalChannelMask = 0x07FF;

/// How often the receiving tasks look at their sockets.
inline constexpr port::Ticks kReceivePollTicks = 2;

/// Starts "tMVX_RTPT".
void rtp_tx_task_create();
/// Tells it that a new stream has begun. It drops whatever is left of the one before.
void rtp_tx_begin_stream();

/// These take the slot's index, and end when the slot stops.
void rtp_rx_task(std::uintptr_t slot_index);
void rtcp_rx_task(std::uintptr_t slot_index);

}  // namespace orv
