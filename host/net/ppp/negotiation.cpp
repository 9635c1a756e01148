// Asking for options, and answering the peer's requests.
#include "host/net/ppp/negotiation.h"

namespace host::ppp {

void Negotiation::start() {
  theirs_agreed_ = false;
  requests_left_ = kMostRequests;
  send_request();
}

void Negotiation::receive(const ControlPacket& packet) {
  switch (packet.code) {
    case kConfigureRequest:
      receive_request(packet);
      break;
    case kConfigureAck:
      receive_ack(packet);
      break;
    case kConfigureNak:
    case kConfigureReject:
      receive_objections(packet);
      break;
    case kTerminateRequest:
      line_.send_control(protocol_, {kTerminateAck, packet.id});
      end();
      break;
    case kTerminateAck:
      if (is_open()) start();  // The peer takes the link for closed.
      break;
    case kCodeReject:
      break;
    default:
      if (!receive_other(packet)) send_new(kCodeReject, packet.bytes());
  }
  if (is_open()) due_ = kNever;
}

void Negotiation::time_out() {
  send_request();
}

void Negotiation::send_new(ControlCode code, base::Bytes data) {
  // A rejected packet is quoted only as far as any peer can take it.
  const std::size_t room = line_.settings.least_mru - ControlPacket().bytes().size();
  line_.send_control(protocol_, {code, ++last_id_, data.first(std::min(data.size(), room))});
}

// Nothing gives a request back, so two ends that cannot agree do not argue for ever.
void Negotiation::send_request() {
  ours_agreed_ = false;
  if (requests_left_-- <= 0) return end();
  requested_ = own_options();
  send_new(kConfigureRequest, requested_);
  awaited_id_ = last_id_;
  due_ = line_.now + kRestartTime;
}

void Negotiation::receive_request(const ControlPacket& request) {
  const auto options = Option::parse_all(request.data);
  if (!options) return;
  if (is_open()) start();

  const auto [rejected, suggested] = judge(*options);
  theirs_agreed_ = rejected.empty() && suggested.empty();
  if (theirs_agreed_) {
    line_.send_control(protocol_, {kConfigureAck, request.id, request.data});
  } else if (!rejected.empty()) {
    line_.send_control(protocol_, {kConfigureReject, request.id, rejected});
  } else {
    line_.send_control(protocol_, {kConfigureNak, request.id, suggested});
  }
}

void Negotiation::receive_ack(const ControlPacket& ack) {
  if (ack.id != awaited_id_ || !std::ranges::equal(ack.data, requested_)) return;
  awaited_id_.reset();
  ours_agreed_ = true;
}

void Negotiation::receive_objections(const ControlPacket& answer) {
  const auto options = Option::parse_all(answer.data);
  if (answer.id != awaited_id_ || !options) return;
  for (const Option& option : *options) {
    if (answer.code == kConfigureNak) {
      take_suggestion(option);
    } else {
      take_rejection(option);
    }
  }
  send_request();
}

}  // namespace host::ppp
