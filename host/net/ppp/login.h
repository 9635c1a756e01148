// Logging in to the peer, by CHAP with MD5 (RFC 1994) or by PAP (RFC 1334).
#pragma once

#include "host/net/ppp/line.h"

namespace host::ppp {

class Login {
 public:
  enum class State { unasked, sent, accepted, refused, unanswered };

  /// Begins at once. With `Protocol::none` it is accepted from the start.
  Login(Line& line, Protocol protocol);

  [[nodiscard]] Protocol protocol() const { return protocol_; }
  [[nodiscard]] State state() const { return state_; }

  /// CHAP's peer may challenge again, and refuse, long after it has accepted.
  void receive(const ControlPacket& packet);

  [[nodiscard]] Time due() const { return due_; }
  void time_out();

 private:
  void answer_challenge(const ControlPacket& challenge);
  void send_proof();
  void conclude(State verdict);

  Line& line_;
  Protocol protocol_;
  Settings::Account account_;
  State state_ = State::unasked;
  /// PAP's request or CHAP's response, to send again while it has no answer.
  Buffer proof_;
  std::uint8_t id_ = 0;
  int waits_left_ = kMostRequests;
  Time due_ = kNever;
};

}  // namespace host::ppp
