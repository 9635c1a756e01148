// Quick Mode without forward secrecy (RFC 2409, 5.5), at either end. It knows no clock and no
// network.
#pragma once

#include "host/net/ipsec/ike/channel.h"

namespace host::net::ipsec::ike {

constexpr Protocol protocol_of(Transform transform) {
  return transform == Transform::ah_md5 ? Protocol::ah : Protocol::esp;
}

class QuickMode {
 public:
  /// The terms must outlive it. It is the responder unless `begin` is called.
  QuickMode(const Terms& terms, Channel channel) : terms_(terms), channel_(std::move(channel)) {}

  /// As those of `MainMode`.
  Octets begin();
  std::optional<Octets> take(const Message& message);

  [[nodiscard]] const Channel& channel() const { return channel_; }
  [[nodiscard]] bool is_done() const { return step_ == Step::done; }
  /// What was agreed, once it is done.
  [[nodiscard]] Bundle bundle() const;
  [[nodiscard]] seconds lifetime() const { return lifetime_; }

 private:
  /// What is awaited.
  enum class Step { request, reply, confirmation, done };

  /// A proposal for each transform of the suite, in its order, with the one offer that was chosen.
  struct Agreement {
    std::vector<Proposal> proposals;
    seconds lifetime;
  };

  std::optional<Octets> take_request(const Message& message);
  std::optional<Octets> take_reply(const Message& message);
  std::optional<Octets> take_confirmation(const Message& message);
  [[nodiscard]] std::optional<Agreement> agree(const Payloads& payloads) const;
  void settle(const Agreement& agreement, const Message& message);
  Octets own_proposals(std::vector<Proposal> proposals);
  [[nodiscard]] Octets confirmation_context() const;
  [[nodiscard]] Association association(Transform transform, std::uint32_t spi) const;

  const Terms& terms_;
  Channel channel_;
  Step step_ = Step::request;
  std::uint32_t id_ = 0;
  Octets vector_;
  Octets initiator_nonce_;
  Octets responder_nonce_;
  std::vector<std::uint32_t> own_spis_;
  std::vector<std::uint32_t> peer_spis_;
  seconds lifetime_{};
};

}  // namespace host::net::ipsec::ike
