// The signalling client's control block, which the core and the voice engine also read in place.
//
// It has no lock: each field is written whole, and its readers can live with a stale value.
#pragma once

#include <array>
#include <cstdint>

#include "base/address.h"
#include "base/text.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/socket.h"

namespace orv {

/// The two dialects of the signalling protocol.
enum kp_protocol : std::uint8_t { PROTOCOL_KP = 0, PROTOCOL_HXR = 1 };

/// The port field of a telephone that no server has given a number.
inline constexpr std::uint16_t kNoWqnPort = 0xFFFF;
inline constexpr std::uint16_t kDefaultLinkTestSeconds = 5;
inline constexpr std::uint8_t kDefaultMaxLinkFail = 4;

/// A 16-byte master key, then a 14-byte master salt.
using kp_srtp_key = std::array<std::uint8_t, 30>;

struct kp_control_block {
  // The dialect
  bool proto_search = false;  ///< An answer has shown which dialect the server speaks.
  kp_protocol protocol = PROTOCOL_KP;

  // This telephone
  base::Ipv4Address phone_ip;
  std::uint16_t kp_phone_port = 6000;  ///< The signalling port, here and at the server.
  std::uint16_t kp_rtpport = 9000;
  base::FixedText<15> kp_phone_id;
  base::FixedText<15> kp_phone_pass;
  port::SocketId kp_phone_sock_fd = port::SocketId::none;
  SpyKey spy_key = 0;

  // The server in use, and what it said when it accepted the telephone
  base::FixedText<18> server_ip;
  base::FixedText<16> hxr_server_ip;  ///< Where an HXR server wants most messages sent.
  base::FixedText<16> upgrade_server_ip;
  std::uint16_t wqn_port = kNoWqnPort;  ///< The server's number for this telephone.
  std::uint8_t reg_b26 = 0;             ///< This and the next are echoed in HXR link tests.
  std::uint8_t place_mode = 0;

  // Registration
  bool auth_success = false;           ///< Registered.
  std::uint8_t phone_start_time = 10;  ///< Seconds between requests.
  std::uint8_t auth_fail_count = 0;    ///< Requests that this server has not accepted.
  std::uint8_t retry_count_shown = 0;
  bool initial_data_done = false;

  // Link tests
  std::uint16_t link_test_ttl = kDefaultLinkTestSeconds;
  std::uint8_t kp_max_link_fail = kDefaultMaxLinkFail;
  int link_fail_count = 0;

  // The primary server, which is watched while another is in use
  bool primary_answered = false;
  base::FixedText<15> primary_server_ip;
  base::FixedText<15> primary_phone_id;
  base::FixedText<8> primary_phone_pass;

  // Hot-desk login
  bool hotdesk_login_sent = false;
  bool forced_login = false;  ///< Asks the server to log the user out elsewhere.
  kp_protocol hotdesk_protocol = PROTOCOL_KP;
  std::uint8_t verchk_err_cnt = 0;

  // The hook and the network
  bool hook_status = false;           ///< Off hook.
  std::uint8_t hook_report_mode = 0;  ///< 0 reports no hook changes.
  bool wan_link = false;              ///< Nothing is sent or received while the link is down.
  bool network_error = false;         ///< Another station has this telephone's address.

  // Voice, as the server ordered it
  std::array<std::uint8_t, 26> inst_params{};  ///< The last terminal set-up.
  std::uint8_t frame_size = 0;                 ///< The packet time, in milliseconds.
  std::uint8_t codec_class = 0;                ///< The coding type of the call.
  std::uint8_t jitter_size = 0;
  std::uint8_t tos = 0;
  bool dtmf_send = false;  ///< Digits also leave as RFC 2833 events.
  base::FixedText<16> peer_number = "0000000000000000";

  // SRTP for the next call
  bool srtp_on = false;
  std::uint8_t srtp_suite = 0;
  std::uint8_t srtp_algorithm = 0;
  kp_srtp_key srtp_key_a{};  ///< For sending.
  kp_srtp_key srtp_key_b{};  ///< For receiving.
};

inline kp_control_block kp_mcb;

/// The slot of the server list that is in use, from 1 to 4.
inline int current_server_index = 1;

inline kp_protocol kp_get_current_protocol() {
  return kp_mcb.protocol;
}

inline bool kp_is_hxr() {
  return kp_mcb.protocol == PROTOCOL_HXR;
}

inline std::uint8_t kp_get_tos() {
  return kp_mcb.tos;
}

inline void kp_set_tos(std::uint8_t tos) {
  kp_mcb.tos = tos;
}

inline std::uint16_t get_v_port() {
  return kp_mcb.wqn_port;
}

inline void set_dtmf_send(bool on) {
  kp_mcb.dtmf_send = on;
}

}  // namespace orv
