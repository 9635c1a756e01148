// PPPoE's discovery, and the framing of a session.
#include "host/net/ppp/client.h"

#include "port/random.h"

namespace host::ppp {
namespace {

using namespace std::chrono_literals;
using Code = PppoeFrame::Code;

/// After each PADI or PADR. A PADI is repeated at the last pace for ever; a PADR is not.
constexpr std::array kDiscoveryWaits{1s, 2s, 4s, 8s};
constexpr std::uint16_t kReservedSession = 0xFFFF;

bool is_error(const Tag& tag) {
  return tag.type >= Tag::Type::service_name_error && tag.type <= Tag::Type::generic_error;
}

}  // namespace

Client::Client(Settings settings, base::MacAddress own_address, Transmit transmit, Time start)
    : line_{std::move(settings), start, std::bind_front(&Client::send_in_session, this)},
      own_address_(own_address),
      transmit_(std::move(transmit)),
      discovery_due_(start) {
  port::random_bytes(host_uniq_);
  Tag{Tag::Type::service_name, base::as_bytes(line_.settings.service_name)}.append_to(tags_);
  Tag{Tag::Type::host_uniq, host_uniq_}.append_to(tags_);
}

std::optional<base::Bytes> Client::receive(const PppoeFrame& frame, Time now) {
  if (ending_ || frame.destination != own_address_ || frame.source.is_group()) return std::nullopt;
  line_.now = now;
  if (!session_) {
    receive_discovery(frame);
    return std::nullopt;
  }
  if (frame.source != concentrator_ || frame.session != session_id_) return std::nullopt;
  if (frame.code == Code::padt) end(blame());
  if (frame.code != Code::session_data) return std::nullopt;
  const auto packet = session_->receive(frame.payload);
  hang_up_if_ended();
  return packet;
}

void Client::send_ipv4(base::Bytes packet) {
  const auto open = link();
  if (open && packet.size() <= open->mtu) send_in_session(Protocol::ipv4, packet);
}

Time Client::due() const {
  if (ending_) return kNever;
  return session_ ? session_->due() : discovery_due_;
}

void Client::time_out(Time now) {
  if (now < due()) return;
  line_.now = now;
  if (session_) {
    session_->time_out();
    hang_up_if_ended();
  } else if (stage_ == Stage::requesting && times_sent_ == kDiscoveryWaits.size()) {
    end(Ending::link_failed);
  } else {
    send_discovery();
  }
}

void Client::close() {
  if (ending_) return;
  if (session_) {
    session_->close();
    send_frame(Code::padt, {});
  }
  end(Ending::closed);
}

std::optional<Link> Client::link() const {
  return session_ ? session_->link() : std::nullopt;
}

void Client::receive_discovery(const PppoeFrame& frame) {
  const auto tags = Tag::parse_all(frame.payload);
  const auto is_our_mark = [this](const Tag& tag) {
    return tag.type == Tag::Type::host_uniq && std::ranges::equal(tag.value, host_uniq_);
  };
  if (!tags || std::ranges::none_of(*tags, is_our_mark)) return;
  if (stage_ == Stage::initiating && frame.code == Code::pado) {
    take_offer(frame.source, *tags);
  } else if (frame.code == Code::pads && frame.source == concentrator_) {
    take_confirmation(frame.session, *tags);
  }
}

void Client::take_offer(base::MacAddress concentrator, const std::vector<Tag>& tags) {
  if (std::ranges::any_of(tags, is_error)) return;
  for (const Tag& tag : tags) {
    const bool goes_back =
        tag.type == Tag::Type::ac_cookie || tag.type == Tag::Type::relay_session_id;
    if (goes_back) tag.append_to(tags_);
  }
  concentrator_ = concentrator;
  stage_ = Stage::requesting;
  times_sent_ = 0;
  send_discovery();
}

void Client::take_confirmation(std::uint16_t session_id, const std::vector<Tag>& tags) {
  if (session_id == 0 || session_id == kReservedSession || std::ranges::any_of(tags, is_error)) {
    return end(Ending::link_failed);
  }
  session_id_ = session_id;
  session_.emplace(line_);
}

void Client::send_discovery() {
  send_frame(stage_ == Stage::initiating ? Code::padi : Code::padr, tags_);
  times_sent_ = std::min(times_sent_ + 1, kDiscoveryWaits.size());
  discovery_due_ = line_.now + kDiscoveryWaits.at(times_sent_ - 1);
}

void Client::send_in_session(Protocol protocol, base::Bytes packet) {
  Buffer payload = be16(static_cast<std::uint16_t>(protocol));
  append(payload, packet);
  send_frame(Code::session_data, payload);
}

void Client::send_frame(Code code, base::Bytes payload) {
  transmit_(PppoeFrame{concentrator_, own_address_, code, session_id_, payload}.bytes());
}

void Client::hang_up_if_ended() {
  if (!session_ || !session_->has_ended()) return;
  send_frame(Code::padt, {});
  end(blame());
}

void Client::end(Ending ending) {
  ending_ = ending;
  session_.reset();
}

Client::Ending Client::blame() const {
  return session_ && session_->is_login_in_doubt() ? Ending::login_refused : Ending::link_failed;
}

}  // namespace host::ppp
