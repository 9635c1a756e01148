// The supplicant's states, and its answers to EAP requests.
#include "pform/application/network/dot1x/supplicant.h"

#include <utility>

#include "pform/application/network/dot1x/keys.h"
#include "port/console.h"

namespace orv {
namespace {

// In seconds.
constexpr int kAuthPeriod = 30;
constexpr int kHeldPeriod = 60;
constexpr int kStartPeriod = 30;
constexpr int kMaxStart = 3;

/// EAP-MD5 yields no session key.
constexpr base::Bytes kNoKeyMaterial{};

}  // namespace

void Supplicant::dot1xSuppEapolRcv_app(base::Bytes frame) {
  const std::optional<EapolFrame> eapol = read_eapol(frame);
  if (!eapol) return;
  port::printf("EAPOL packet has been received\n");
  authenticator_ = eapol->source;
  if (eapol->type == EapolType::key) {
    const base::Bytes key_frame = base::ByteReader(frame)
                                      .skip(kEapolOverhead - kEapolHeaderSize)
                                      .bytes(kEapolHeaderSize + eapol->body.size());
    dot1xSuppKeyProcess_app(key_frame, kNoKeyMaterial, set_key_);
  }
  if (eapol->type != EapolType::eap) return;
  const std::optional<EapPacket> packet = read_eap(eapol->body);
  if (packet && dot1xSuppEapProcess_app(*packet)) dot1xSuppStateUpdate_app();
}

bool Supplicant::count_second() {
  bool expired = false;
  for (std::atomic<int>* const timer : {&auth_while_, &held_while_, &start_when_}) {
    if (*timer > 0 && --*timer == 0) expired = true;
  }
  return expired;
}

void Supplicant::dot1xSuppStateUpdate_app() {
  // After a failed send the state's timer resumes the machine.
  while (const std::optional<State> next = next_state()) {
    if (!enter(*next)) return;
  }
}

std::optional<Supplicant::State> Supplicant::next_state() const {
  if (state_ == State::disconnected) return State::connecting;
  if (eap_fail_) return State::held;
  if (eap_success_) return State::authenticated;
  if (req_id_) return State::acquired;
  switch (state_) {
    case State::connecting:
      if (start_when_ > 0) break;
      // A port where nobody asks is taken to be uncontrolled.
      return start_count_ < kMaxStart ? State::connecting : State::authenticated;
    case State::acquired:
    case State::authenticating:
      if (pending_) return State::authenticating;
      if (auth_while_ == 0) return State::connecting;
      break;
    case State::held:
      if (held_while_ == 0) return State::connecting;
      break;
    case State::authenticated:
      if (pending_) return State::authenticated;
      break;
    case State::disconnected:
      break;
  }
  return std::nullopt;
}

bool Supplicant::enter(State state) {
  state_ = state;
  switch (state) {
    case State::connecting:
      start_when_ = kStartPeriod;
      ++start_count_;
      return send_start();
    case State::acquired:
      auth_while_ = kAuthPeriod;
      start_count_ = 0;
      req_id_ = false;
      pending_.reset();
      return send_response(received_id_, EapType::identity, base::as_bytes(identity_));
    case State::authenticating:
      auth_while_ = kAuthPeriod;
      return send_pending_response();
    case State::held:
      held_while_ = kHeldPeriod;
      eap_fail_ = eap_success_ = authorized_ = false;
      break;
    case State::authenticated:
      eap_success_ = false;
      authorized_ = true;
      if (!send_pending_response()) return false;
      port::printf("Supp Authenticated:%d\n", static_cast<int>(state));
      break;
    case State::disconnected:
      break;
  }
  return true;
}

bool Supplicant::dot1xSuppEapProcess_app(const EapPacket& packet) {
  switch (packet.code) {
    case EapCode::request:
      return process_request(packet);
    case EapCode::response:  // Another supplicant's, such as the PC's.
      if (state_ != State::authenticated) return false;
      if (md5_selected_) {
        dot1xSuppMD5Handler(packet);
      } else {
        port::logMsg(
            "dot1xSuppEapProcess: EAP-Response received with no EAP specific handler registered\n");
      }
      return false;
    case EapCode::success:
      eap_success_ = true;
      if (md5_selected_) {
        dot1xSuppMD5Handler(packet);
      } else {
        port::logMsg(
            "dot1xSuppEapProcess: EAP-Success received for pSupp=0x%08x, no handler registered\n",
            log_id_);
      }
      return false;  // The state follows when the next timer runs out.
    case EapCode::failure:
      eap_fail_ = true;
      if (md5_selected_) dot1xSuppMD5Handler(packet);
      return true;
  }
  port::logMsg("dot1xSuppEapProcess: unhandled EAP type %d\n", static_cast<int>(packet.code));
  return false;
}

bool Supplicant::process_request(const EapPacket& request) {
  received_id_ = request.identifier;
  if (request.type == EapType::identity) {
    if (md5_selected_) port::printf("Receive Request/Identity Again.\n");
    req_id_ = true;
    return true;
  }
  Response response{request.identifier, std::nullopt};
  if (request.type == EapType::md5) {
    md5_selected_ = true;
    response.digest = dot1xSuppMD5Handler(request);
    if (!response.digest) return false;
  }
  pending_ = response;
  return true;
}

std::optional<Md5Digest> Supplicant::dot1xSuppMD5Handler(const EapPacket& packet) const {
  switch (packet.code) {
    case EapCode::request:
      break;
    case EapCode::success:
      port::printf("[EAP-MD5] Authentication Success\n");
      return std::nullopt;
    case EapCode::failure:
      port::printf("[EAP-MD5] Authentication FAILURE\n");
      return std::nullopt;
    default:
      port::printf("[EAP-MD5] Unavailable code\n");
      return std::nullopt;
  }
  if (packet.data.empty()) {
    port::printf("Invalid Challenge MD5 request!!!\n");
    return std::nullopt;
  }
  base::ByteReader in(packet.data);
  const base::Bytes challenge = in.bytes(in.u8());
  if (challenge.empty()) {
    port::printf("Invalid MD5 Challenge..!!!\n");
    return std::nullopt;
  }
  return md5_vector({base::Bytes(&packet.identifier, 1), base::as_bytes(password_), challenge});
}

bool Supplicant::send_response(std::uint8_t identifier, EapType type, base::Bytes data) {
  std::array<std::uint8_t, kEapOverhead + Logon::capacity()> packet{};
  base::ByteWriter out(packet);
  write_eap(out, {EapCode::response, identifier, type, data});
  return send_(EapolType::eap, out.written());
}

bool Supplicant::send_pending_response() {
  const std::optional<Response> response = std::exchange(pending_, std::nullopt);
  if (!response) {
    port::logMsg("dot1xSuppTxRspAuth: no authentication protocol response\n");
    return true;
  }
  std::array<std::uint8_t, 1 + sizeof(Md5Digest)> data{};
  base::ByteWriter out(data);
  if (response->digest) {
    out.u8(sizeof(Md5Digest)).bytes(*response->digest);
  } else {
    out.u8(static_cast<std::uint8_t>(EapType::md5));
  }
  return send_response(response->identifier, response->digest ? EapType::md5 : EapType::nak,
                       out.written());
}

bool Supplicant::send_start() {
  port::printf("inside TxStart_app\n");
  const bool sent = send_(EapolType::start, {});
  if (!sent) port::printf("TxStart Error\n");
  return sent;
}

void Supplicant::log_off() {
  if (md5_selected_) port::printf("Now Supplicant Stopping\n");
  if (!send_(EapolType::logoff, {})) port::logMsg("dot1xSuppStop: dot1xSuppTxLogoff failed\n");
}

void Supplicant::show() const {
  constexpr std::array kNames{"LOGOFF",         "DISCONNECTED", "CONNECTING",   "ACQUIRED",
                              "AUTHENTICATING", "HELD",         "AUTHENTICATED"};
  port::printf("state: %s, %s\nidentity: %s\nlast heard: %s\n",
               kNames[static_cast<std::size_t>(state_)],
               authorized_ ? "authorized" : "unauthorized", identity_.c_str(),
               authenticator_.text().c_str());
  port::printf("startCount %d, startWhen %d, authWhile %d, heldWhile %d\n", start_count_,
               start_when_.load(), auth_while_.load(), held_while_.load());
}

}  // namespace orv
