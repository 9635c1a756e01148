// The option negotiation that LCP and IPCP share (RFC 1661, 4 and 5).
#pragma once

#include "host/net/ppp/line.h"

namespace host::ppp {

enum ControlCode : std::uint8_t {
  kConfigureRequest = 1,
  kConfigureAck,
  kConfigureNak,
  kConfigureReject,
  kTerminateRequest,
  kTerminateAck,
  kCodeReject,
  // LCP only
  kProtocolReject,
  kEchoRequest,
  kEchoReply,
  kDiscardRequest,
};

/// It has none of the standard's closing states: a link that ends takes its PPPoE session with it.
class Negotiation {
 public:
  virtual ~Negotiation() = default;
  Negotiation(const Negotiation&) = delete;
  Negotiation& operator=(const Negotiation&) = delete;

  void start();
  void receive(const ControlPacket& packet);

  [[nodiscard]] Time due() const { return due_; }
  void time_out();

  /// Each end has agreed to the other's options. The peer may begin again at any time.
  [[nodiscard]] bool is_open() const { return ours_agreed_ && theirs_agreed_; }
  /// The peer has terminated it, or no agreement was reached.
  [[nodiscard]] bool has_ended() const { return ended_; }

 protected:
  /// What is said to the options of one request of the peer's.
  struct Objections {
    Buffer rejected;
    Buffer suggested;
  };

  Negotiation(Line& line, Protocol protocol) : line_(line), protocol_(protocol) {}

  [[nodiscard]] virtual Buffer own_options() const = 0;
  virtual void take_suggestion(const Option& option) = 0;
  virtual void take_rejection(const Option& option) = 0;
  /// Notes the peer's options, which hold if there is no objection.
  virtual Objections judge(const std::vector<Option>& options) = 0;
  /// Returns false for a code that the protocol does not have.
  virtual bool receive_other(const ControlPacket& /*packet*/) { return false; }

  [[nodiscard]] Line& line() const { return line_; }
  /// Sends a packet that is no answer, under an identifier of its own.
  void send_new(ControlCode code, base::Bytes data);
  void end() { ended_ = true; }

 private:
  void send_request();
  void receive_request(const ControlPacket& request);
  void receive_ack(const ControlPacket& ack);
  void receive_objections(const ControlPacket& answer);

  Line& line_;
  Protocol protocol_;
  Buffer requested_;
  std::optional<std::uint8_t> awaited_id_;
  std::uint8_t last_id_ = 0;
  int requests_left_ = 0;
  Time due_ = kNever;
  bool ours_agreed_ = false;
  bool theirs_agreed_ = false;
  bool ended_ = false;
};

}  // namespace host::ppp
