// Main Mode with a pre-shared key (RFC 2409, 5.4), at either end. It knows no clock and no network.
#pragma once

#include "host/net/ipsec/ike/channel.h"

namespace host::net::ipsec::ike {

class MainMode {
 public:
  /// The terms must outlive it. It is the responder unless `begin` is called.
  explicit MainMode(const Terms& terms) : terms_(terms) {}

  /// The first message.
  Octets begin();
  /// Gives the answer, which is empty after the last message. A message that does not fit gives
  /// nothing, and changes nothing.
  std::optional<Octets> take(const Message& message);

  [[nodiscard]] bool is_answered() const { return step_ != Step::proposals; }
  [[nodiscard]] bool is_done() const { return step_ == Step::done; }
  [[nodiscard]] const Channel& channel() const { return channel_; }

 private:
  /// What is awaited.
  enum class Step { proposals, keys, identity, done };

  struct End {
    Octets public_value;
    Octets nonce;
  };

  std::optional<Octets> take_proposals(const Message& message);
  std::optional<Octets> take_keys(const Message& message);
  std::optional<Octets> take_identity(const Message& message);
  Octets keys_message();
  Octets identity_message();
  [[nodiscard]] Octets clear_message(const Payloads& payloads) const;
  void derive_keys(base::Bytes shared_secret);
  [[nodiscard]] Octets proof(bool of_initiator, base::Bytes identity) const;
  const KeyPair& key_pair();
  End& end(bool initiator) { return initiator ? initiator_ : responder_; }

  const Terms& terms_;
  bool initiating_ = false;
  Step step_ = Step::proposals;
  Octets offered_;
  std::optional<KeyPair> key_pair_;
  End initiator_;
  End responder_;
  Octets skeyid_;
  Channel channel_;
};

}  // namespace host::net::ipsec::ike
