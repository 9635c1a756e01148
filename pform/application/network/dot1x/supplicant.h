// The supplicant state machine of IEEE 802.1X-2001, with the method EAP-MD5.
//
// It knows no task, clock or device: its owner hands it frames and seconds.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "pform/application/network/dot1x/keys.h"
#include "pform/application/network/dot1x/md5.h"
#include "pform/application/network/dot1x/packets.h"

namespace orv {

/// One task makes every call but `count_second`.
class Supplicant {
 public:
  using Logon = base::FixedText<255>;
  /// Returns false when the frame did not leave.
  using Sender = bool (*)(EapolType type, base::Bytes body);

  Supplicant(std::string_view identity, std::string_view password, Sender send, KeySetter set_key)
      : identity_(identity), password_(password), send_(send), set_key_(set_key) {}

  /// Takes an Ethernet frame, whatever it holds, and answers it.
  void dot1xSuppEapolRcv_app(base::Bytes frame);
  /// For interrupt level. Returns true when a timer has run out, and `dot1xSuppStateUpdate_app` is
  /// due.
  bool count_second();
  /// Moves from state to state until none follows. The first call sends the first EAPOL-Start.
  void dot1xSuppStateUpdate_app();

  bool send_start();
  void log_off();
  /// Prints all but the password on the console.
  void show() const;
  /// The number that the supplicant's log lines name it by.
  void set_log_id(unsigned id) { log_id_ = id; }

 private:
  enum class State { disconnected = 1, connecting, acquired, authenticating, held, authenticated };
  /// The answer to a request for a method: a digest, or else a Nak.
  struct Response {
    std::uint8_t identifier;
    std::optional<Md5Digest> digest;
  };

  [[nodiscard]] std::optional<State> next_state() const;
  /// Returns false when the state's frame could not be sent.
  bool enter(State state);
  /// Returns true when `dot1xSuppStateUpdate_app` is due.
  bool dot1xSuppEapProcess_app(const EapPacket& packet);
  bool process_request(const EapPacket& request);
  /// The method EAP-MD5: answers a challenge, and says what else the authenticator tells it.
  std::optional<Md5Digest> dot1xSuppMD5Handler(const EapPacket& packet) const;
  bool send_response(std::uint8_t identifier, EapType type, base::Bytes data);
  bool send_pending_response();

  Logon identity_;
  Logon password_;
  Sender send_;
  KeySetter set_key_;
  unsigned log_id_ = 0;

  State state_ = State::disconnected;
  bool authorized_ = false;
  bool md5_selected_ = false;
  base::MacAddress authenticator_ = dot1xPaeMacAddress;
  /// The standard's reqAuth is set while there is one.
  std::optional<Response> pending_;

  // The variables of the standard. The timers count seconds down to 0.
  bool req_id_ = false;
  bool eap_success_ = false;
  bool eap_fail_ = false;
  int start_count_ = 0;
  std::uint8_t received_id_ = 0;
  std::atomic<int> auth_while_ = 0;
  std::atomic<int> held_while_ = 0;
  std::atomic<int> start_when_ = 0;
};

}  // namespace orv
