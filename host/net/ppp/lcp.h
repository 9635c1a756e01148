// The Link Control Protocol (RFC 1661): packet sizes, the way of logging in, and echoes.
#pragma once

#include "host/net/ppp/negotiation.h"

namespace host::ppp {

class Lcp : public Negotiation {
 public:
  explicit Lcp(Line& line);

  // What the peer asked for. They hold while the link is open.
  [[nodiscard]] std::uint16_t peer_mru() const { return peer_mru_; }
  [[nodiscard]] Protocol login() const { return login_; }

  /// Sends an echo request, or ends the link when too many have gone unanswered.
  void probe();
  void reject_protocol(base::Bytes protocol_and_packet);
  /// Tells the peer that the link ends, and waits for no answer.
  void terminate();

 private:
  [[nodiscard]] Buffer own_options() const override;
  void take_suggestion(const Option& option) override;
  void take_rejection(const Option& option) override;
  Objections judge(const std::vector<Option>& options) override;
  bool receive_other(const ControlPacket& packet) override;

  void judge_mru(const Option& option, Objections& objections);
  void judge_login(const Option& option, Objections& objections);
  void judge_magic(const Option& option, Objections& objections) const;
  void answer_echo(const ControlPacket& request) const;

  // Each is 0 once the peer has rejected it.
  std::uint16_t mru_;
  std::uint32_t magic_;

  std::uint16_t peer_mru_ = kLargestMru;
  Protocol login_ = Protocol::none;
  std::size_t logins_suggested_ = 0;
  unsigned unanswered_echoes_ = 0;
};

}  // namespace host::ppp
