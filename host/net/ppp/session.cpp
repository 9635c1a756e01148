// Handing packets to their protocols, and going from phase to phase.
#include "host/net/ppp/session.h"

namespace host::ppp {

Session::Session(Line& line) : line_(line), lcp_(line) {
  lcp_.start();
}

std::optional<base::Bytes> Session::receive(base::Bytes payload) {
  base::ByteReader in(payload);
  const Protocol protocol{in.be16()};
  const base::Bytes packet = in.rest();
  if (!in.ok()) return std::nullopt;
  switch (protocol) {
    case Protocol::ipv4:
      return link() ? std::optional(packet) : std::nullopt;
    case Protocol::lcp:
    case Protocol::chap:
    case Protocol::pap:
    case Protocol::ipcp:
      if (const auto control = ControlPacket::parse(packet)) receive_control(protocol, *control);
      break;
    default:
      if (ipcp_) lcp_.reject_protocol(payload);
  }
  return std::nullopt;
}

Time Session::due() const {
  return std::min(
      {lcp_.due(), echo_due_, login_ ? login_->due() : kNever, ipcp_ ? ipcp_->due() : kNever});
}

void Session::time_out() {
  if (lcp_.due() <= line_.now) lcp_.time_out();
  if (login_ && login_->due() <= line_.now) login_->time_out();
  if (ipcp_ && ipcp_->due() <= line_.now) ipcp_->time_out();
  if (echo_due_ <= line_.now) {
    lcp_.probe();
    plan_echo();
  }
}

void Session::close() {
  lcp_.terminate();
}

std::optional<Link> Session::link() const {
  if (!ipcp_ || !ipcp_->is_open() || has_ended()) return std::nullopt;
  return Link{ipcp_->addresses(), lcp_.peer_mru()};
}

bool Session::has_ended() const {
  const Login::State login = login_ ? login_->state() : Login::State::unasked;
  if (lcp_.has_ended() || login == Login::State::refused || login == Login::State::unanswered) {
    return true;
  }
  return ipcp_ && (ipcp_->has_ended() || (ipcp_->is_open() && !ipcp_->addresses().are_usable()));
}

// Some peers say no by hanging up.
bool Session::is_login_in_doubt() const {
  return login_ &&
         (login_->state() == Login::State::sent || login_->state() == Login::State::refused);
}

void Session::receive_control(Protocol protocol, const ControlPacket& packet) {
  if (protocol == Protocol::lcp) lcp_.receive(packet);
  if (login_ && protocol == login_->protocol()) login_->receive(packet);
  if (ipcp_ && protocol == Protocol::ipcp) ipcp_->receive(packet);
  follow_phases();
}

void Session::follow_phases() {
  if (!lcp_.is_open()) {
    ipcp_.reset();
    login_.reset();
    echo_due_ = kNever;
    return;
  }
  if (!login_) {
    login_.emplace(line_, lcp_.login());
    plan_echo();
  }
  if (!ipcp_ && login_->state() == Login::State::accepted) ipcp_.emplace(line_).start();
}

void Session::plan_echo() {
  const Time interval = line_.settings.echo_interval;
  echo_due_ = interval > Time::zero() ? line_.now + interval : kNever;
}

}  // namespace host::ppp
