// The server's orders that start and stop a call's voice.
#include <array>
#include <utility>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/core/router.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/rtp/qos_monitor.h"
#include "pform/application/network/ipsec/ipsec.h"
#include "pform/application/signalling/digits.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/bsp/config_record.h"
#include "port/console.h"
#include "port/sync.h"

namespace orv {
namespace {

/// Offsets in the audio order. Only its long form has those from the keys on.
enum Field : std::size_t {
  kCommand = 0,
  kCodec = 1,
  kPeer = 2,
  kMonitor = 16,
  kReportCount = 22,
  kNode = 24,
  kKpDigitEvents = 25,
  kPeerDevice = 27,
  kHxrDigitEvents = 29,
  kCallType = 32,
  kKeyA = 52,
  kKeyB = 82,
  kSuite = 112,
  kAlgorithm = 113,
  kLongFormBytes = 114,
};

constexpr std::uint8_t kLastStartCommand = 1;
constexpr std::uint8_t kLastStopCommand = 3;
constexpr std::uint8_t kNoSrtp = 0xFF;
constexpr std::uint16_t kNoReports = 0xFFFF;
constexpr std::uint8_t kDefaultFrameMs = 10;

/// Remembered, because the setting may be turned off during the call.
bool call_is_protected = false;

/// Both signalling tasks stop calls. A stop that waits for the voice to end must not go on to
/// remove the protection of a call that has started meanwhile.
port::SemId call_lock() {
  static const port::SemId lock = port::semMCreate();
  return lock;
}

base::Endpoint endpoint_at(const ServerMessage& order, Field field) {
  return {order.address(field), order.be16(field + 4)};
}

CodingType coding_of(std::uint8_t codec) {
  if (codec == 0) return kCodingG711Alaw;
  return codec == 2 ? kCodingG729A : kCodingG711Ulaw;
}

void trace(const ServerMessage& order) {
  const SpyKey key = kp_mcb.spy_key;
  const base::Endpoint peer = endpoint_at(order, kPeer);
  Xspy(key, SPY_ENTER, "KP: large_audio_ctrl");
  Xspy(key, SPY_ENTER, "    - command  : %d", order.u8(kCommand));
  Xspy(key, SPY_ENTER, "    - codec    : %d", order.u8(kCodec));
  Xspy(key, SPY_ENTER, "    - dest ip  : %s", peer.address.text().c_str());
  Xspy(key, SPY_ENTER, "    - dest port: %d", peer.port);
  Xspy(key, SPY_ENTER, "    - call type: %d", order.u8(kCallType));
  if (!kp_is_hxr()) return;
  const base::Endpoint monitor = endpoint_at(order, kMonitor);
  Xspy(key, SPY_ENTER, "    - qos_server_ip : %x", static_cast<unsigned>(monitor.address.value));
  Xspy(key, SPY_ENTER, "    - qos_server_port: %d", monitor.port);
  Xspy(key, SPY_ENTER, "    - rtcp_count: %d", order.be16(kReportCount));
  Xspy(key, SPY_ENTER, "    - node_number: %d", order.u8(kNode));
}

void note_peer_device(std::uint8_t device) {
  if (kp_is_hxr()) {
    Xspy(kp_mcb.spy_key, SPY_ENTER, "HXR: Opposite devicde type = %s",
         device == 1 ? "IPP" : "PSTN");
    set_opp_device(device);
  } else {
    set_opp_device_KP(device);
  }
}

bool is_long_form(const ServerMessage& order) {
  return order.header().length == kSignalHeaderBytes + kLongFormBytes &&
         order.holds(kLongFormBytes);
}

void take_srtp_keys(const ServerMessage& order) {
  constexpr std::size_t kKeyBytes = std::tuple_size_v<kp_srtp_key>;
  kp_mcb.srtp_on = order.u8(kSuite) != kNoSrtp && order.u8(kAlgorithm) != kNoSrtp;
  if (!kp_mcb.srtp_on) return;
  set_srtp_algorithm(order.u8(kSuite), order.u8(kAlgorithm));
  set_kp_srtp_key(order.bytes(kKeyA, kKeyBytes), order.bytes(kKeyB, kKeyBytes));
}

void start_monitoring(const ServerMessage& order) {
  const base::Endpoint monitor = endpoint_at(order, kMonitor);
  const std::uint16_t count = order.be16(kReportCount);
  const bool no_monitor =
      monitor.address.is_any() || monitor.address == base::Ipv4Address::broadcast();
  if (no_monitor && count == kNoReports) return;
  if (qos_monitor_open(monitor, count, order.address(kPeer)) != 0) {
    Xspy(kp_mcb.spy_key, SPY_EVENT, "QOSMonitor Opened");
  }
}

/// Returns false when the call must have IPsec and cannot.
bool protect_call(std::string_view peer) {
  // The voice for another peer must end before its protection does, and also if this one's fails.
  const bool replaces = call_is_protected || (get_ipsec_enable() && main_mcb.mcb_rtp_run);
  if (replaces && !ipsec_is_open_for(peer)) kp_stop_voice();
  if (!get_ipsec_enable()) return true;
  call_is_protected = ipsec_open(peer) == 1;
  if (call_is_protected) Xspy(kp_mcb.spy_key, SPY_EVENT, "IPSec Opened");
  return call_is_protected;
}

void start_media(const ServerMessage& order) {
  const base::Endpoint peer = endpoint_at(order, kPeer);
  port::printf("\nRTP START : dest ip(%s)\n", peer.address.text().c_str());
  const port::SemLock lock(call_lock());
  if (!protect_call(peer.address.text())) return;
  start_monitoring(order);
  if (kp_mcb.frame_size == 0) kp_mcb.frame_size = kDefaultFrameMs;
  kp_mcb.codec_class = coding_of(order.u8(kCodec));
  set_dtmf_send(order.u8(kp_is_hxr() ? kHxrDigitEvents : kKpDigitEvents) == 1);
  cm_send_to_rtp_message(RTP_EVENT_START, kp_mcb.codec_class, kp_mcb.frame_size,
                         {.port = kp_mcb.kp_rtpport}, peer);
}

void stop_media() {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "RTP Stop");
  const bool was_monitoring = qos_monitor_is_on();
  qos_monitor_close();
  if (was_monitoring) Xspy(kp_mcb.spy_key, SPY_EVENT, "QOSMonitor Closed");
  if (!kp_is_hxr()) set_dtmf_send(false);
  kp_stop_voice();
}

}  // namespace

void kp_stop_voice() {
  const port::SemLock lock(call_lock());
  // In this order, or the last packets and the RTCP BYE would leave in the clear.
  cm_send_to_rtp_message(RTP_EVENT_STOP);
  if (std::exchange(call_is_protected, false) || get_ipsec_enable()) ipsec_close();
}

void kp_fn_large_audio_ctrl(const ServerMessage& order) {
  note_peer_device(order.u8(kPeerDevice));
  trace(order);
  if (is_long_form(order)) take_srtp_keys(order);
  const std::uint8_t command = order.u8(kCommand);
  if (command <= kLastStartCommand) {
    start_media(order);
  } else if (command <= kLastStopCommand) {
    stop_media();
  }
}

void kp_fn_large_call_number(const ServerMessage& order) {
  std::array<std::uint8_t, 8> packed{};
  std::ranges::copy(order.bytes(4, packed.size()), packed.begin());
  kp_mcb.peer_number = nibble_to_string(packed);
}

void hxr_fn_srtp_onoff(const ServerMessage& order) {
  port::printf("hxr_fn_srtp_onoff rx... on_off = %d\n", order.header().hdr_code);
  kp_mcb.srtp_on = order.header().hdr_code == 1;
}

}  // namespace orv
