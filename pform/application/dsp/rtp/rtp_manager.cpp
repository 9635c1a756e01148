// Opens and closes the media slots, with their sockets and tasks.
#include "pform/application/dsp/rtp/rtp_manager.h"

#include <algorithm>
#include <optional>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/reboot.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/channel/gain_tables.h"
#include "pform/application/dsp/rtp/media_slot.h"
#include "pform/application/dsp/rtp/rtcp_report.h"
#include "pform/application/dsp/rtp/srtp_sessions.h"
#include "pform/application/signalling/kp_mcb.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint16_t kFirstStream = 1;
constexpr std::uint16_t kAdditionalStream = 2;

/// Made for the first call and kept, because every call has the same local ports.
port::SocketId rtp_socket = port::SocketId::none;
port::SocketId rtcp_socket = port::SocketId::none;

bool media_rtp_status = false;
std::size_t last_slot = 0;
std::optional<std::int64_t> uptime_base;

SpyKey spy() {
  return main_mcb.mcb_spy_rtp;
}

// Sockets

std::uint8_t media_tos() {
  if (kp_get_tos() != 0) return kp_get_tos();
  return kp_is_hxr() ? main_mcb.tos : 0;
}

port::SocketId get_socket(port::SocketId& socket, base::Endpoint local, const char* name) {
  if (socket != port::SocketId::none) return socket;
  socket = port::socket(port::SocketType::udp);
  if (socket == port::SocketId::none) {
    Xspy(spy(), SPY_MINOR, "%s : socket error ", name);
    return socket;
  }
  port::setsockopt(socket, port::SocketOption::tos, media_tos());
  port::setsockopt(socket, port::SocketOption::non_blocking, 1);
  if (port::bind(socket, local) != port::OK) app_hw_reset();
  return socket;
}

// Slots

port::TaskId spawn_for_slot(const char* name, std::size_t index, int priority, std::size_t stack,
                            port::TaskEntry entry) {
  return port::taskSpawn(base::FixedText<15>::format("%s%zu", name, index), priority, stack, entry,
                         index);
}

void rtp_close(MediaSlot& slot) {
  slot.running = false;
  set_rtp_status(std::ranges::any_of(manager_info, &MediaSlot::running));
  // A start may follow at once. The old tasks must be gone by then, and the BYE with the old SSRC
  // on its way to the old peer.
  for (const port::TaskId task : {slot.rx_task, slot.rtcp_task}) {
    while (port::taskIdVerify(task) == port::OK) port::taskDelay(1);
  }
}

void rtp_open(std::size_t index) {
  MediaSlot& slot = manager_info[index];
  dsp_tone_off(0);
  initRTCPReportSR();
  rtp_discard_received();
  rtp_tx_begin_stream();

  slot.running = true;
  slot.rx_task = spawn_for_slot("tRTPRX", index, 3, 16384, rtp_rx_task);
  if (slot.rx_task == port::TaskId::none) {
    Xspy(spy(), SPY_MINOR, "RTP:rtp_open()-error in create rx task");
    return rtp_close(slot);
  }
  slot.rtcp_task = spawn_for_slot("rtcp", index, 4, 4096, rtcp_rx_task);
  if (slot.rtcp_task == port::TaskId::none) {
    Xspy(spy(), SPY_MINOR, "RTP:rtcp_open()-error in create rx task");
  }
}

// Commands

std::uint16_t logical_channel_for(const rtp_ctrl_msg& message) {
  if (message.mode != RTP_START_ADDITIONAL) return message.tcid + 1;
  return message.tcid == 0 ? kAdditionalStream : kFirstStream;
}

int start(const rtp_ctrl_msg& message) {
  const auto* busy = std::ranges::find_if(manager_info, &MediaSlot::running);
  if (busy != manager_info.end()) {
    port::printf("Now RTP Running... ");
    if (busy->control.remote_rtp == message.remote_rtp) {
      port::printf("### Same Network Information\n");
      return 0;
    }
    port::printf("### Other Network Information....\n### Close All RTP\n");
    for (MediaSlot& slot : manager_info) {
      if (slot.running) rtp_close(slot);
    }
  }

  auto* vacant = std::ranges::find(manager_info, false, &MediaSlot::running);
  if (vacant == manager_info.end()) {
    Xspy(spy(), SPY_MINOR, "RTP:TCID(%d):There is no useful index for RTP control", message.tcid);
    return 0;
  }
  *vacant = {.control = message,
             .secure = srtp_is_open(),
             .logical_channel = logical_channel_for(message),
             .rtp_sock = get_socket(rtp_socket, message.local_rtp, "get_socket_for_rtp"),
             .rtcp_sock = get_socket(rtcp_socket, message.local_rtcp(), "get_socket_for_rtcp")};
  last_slot = vacant - manager_info.begin();
  set_rtp_status(true);
  rtp_open(last_slot);
  return 1;
}

bool is_stopped_by(const MediaSlot& slot, const rtp_ctrl_msg& message) {
  switch (message.mode) {
    case RTP_STOP_REMOTE:
      return message.remote_rtp.address.is_any() || slot.control.remote_rtp == message.remote_rtp;
    case RTP_STOP_ADDITIONAL:
      return slot.logical_channel == kAdditionalStream;
    case RTP_STOP_KEEP_ADDITIONAL:
      return slot.logical_channel != kAdditionalStream;
    case RTP_STOP_ALL:
      return true;
  }
  return false;
}

void stop_or_change(MediaSlot& slot, const rtp_ctrl_msg& message) {
  if (message.command == RtpCommand::change) {
    slot.control.direction = message.direction;
  } else if (is_stopped_by(slot, message)) {
    rtp_close(slot);
  } else if (message.mode == RTP_STOP_KEEP_ADDITIONAL) {
    slot.logical_channel = kFirstStream;
  }
}

// For the developer

void show_current_info(const rtp_ctrl_msg& message) {
  constexpr std::array kDirections{"default-sendrecv", "inactive", "sendrecv",
                                   "sendonly",         "recvonly", "default-sendrecv"};
  Xspy(spy(), SPY_EVENT, "--------------------------------------");
  if (message.command == RtpCommand::start) Xspy(spy(), SPY_EVENT, " [START RTP]");
  if (message.command == RtpCommand::stop) Xspy(spy(), SPY_EVENT, " [STOP RTP]");
  if (message.command == RtpCommand::change) Xspy(spy(), SPY_EVENT, " [CHANGE RTP]");
  Xspy(spy(), SPY_EVENT, " Local  Addr = %s, Port = %d", message.local_rtp.address.text().c_str(),
       message.local_rtp.port);
  Xspy(spy(), SPY_EVENT, " Remote Addr = %s, Port = %d", message.remote_rtp.address.text().c_str(),
       message.remote_rtp.port);
  Xspy(spy(), SPY_EVENT, " TCID = %d, RTP MODE    = %d", message.tcid, message.mode);
  Xspy(spy(), SPY_EVENT, " Direction = %s             ",
       row_or_last(kDirections, message.direction));
  Xspy(spy(), SPY_EVENT, " --------------------------------------\n");
}

void rtpc() {
  for (int index = 0; const MediaSlot& slot : manager_info) {
    Xspy(spy(), SPY_EVENT, "RTP index = %d(TCID:%d, LC:%d, TX/RX:%02x) Status = %s", index++,
         slot.control.tcid, slot.logical_channel, slot.control.direction,
         slot.running ? "Run" : "Stop");
  }
}

void uptime() {
  const auto seconds = static_cast<int>(port::clock_gettime().seconds - uptime_base.value_or(0));
  port::printf("uptime - %02d:%02d:%02d\n", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace

void initRTPTask() {
  srtp_library_init();
  rtp_tx_task_create();
}

int rtp_manager_control(RtpCommand command, int channel, base::Endpoint local,
                        base::Endpoint remote, std::uint32_t packet_time, std::uint32_t direction,
                        RtpMode mode) {
  const rtp_ctrl_msg message{
      command, static_cast<std::uint8_t>(channel), local, remote, packet_time, direction, mode};
  show_current_info(message);
  if (command == RtpCommand::start) return start(message);
  for (MediaSlot& slot : manager_info) {
    if (slot.running && slot.control.tcid == message.tcid) stop_or_change(slot, message);
  }
  return 1;
}

MediaSlot& last_media_slot() {
  return manager_info[last_slot];
}

void set_rtp_status(bool running) {
  media_rtp_status = running;
}

bool get_rtp_status() {
  return media_rtp_status;
}

port::SocketId get_rtp_fd() {
  return last_media_slot().rtp_sock;
}

void rtp_discard_received() {
  std::array<std::uint8_t, 2> scrap{};
  for (const port::SocketId socket : {rtp_socket, rtcp_socket}) {
    while (port::recvfrom(socket, scrap) != port::ERROR) {
    }
  }
}

void uptime_start() {
  if (!uptime_base) uptime_base = port::clock_gettime().seconds;
}

SHELL_ROUTINE(rtpc);
SHELL_ROUTINE(uptime);
SHELL_ROUTINE(uptime_start);
SHELL_ROUTINE(get_rtp_status);

}  // namespace orv
