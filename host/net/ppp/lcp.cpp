// LCP's options and its own packets.
#include "host/net/ppp/lcp.h"

#include "port/random.h"

namespace host::ppp {
namespace {

enum OptionType : std::uint8_t { kMru = 1, kAuthentication = 3, kMagicNumber = 5 };

constexpr std::uint8_t kChapWithMd5 = 5;

std::uint32_t new_magic() {
  std::array<std::uint8_t, 4> bytes{};
  port::random_bytes(bytes);
  return std::max(base::ByteReader(bytes).be32(), 1U);
}

Buffer option_value(Protocol login) {
  Buffer value = be16(static_cast<std::uint16_t>(login));
  if (login == Protocol::chap) value.push_back(kChapWithMd5);
  return value;
}

}  // namespace

Lcp::Lcp(Line& line)
    : Negotiation(line, Protocol::lcp), mru_(line.settings.mru), magic_(new_magic()) {}

void Lcp::probe() {
  if (unanswered_echoes_++ >= line().settings.most_unanswered_echoes) return end();
  send_new(kEchoRequest, be32(magic_));
}

void Lcp::reject_protocol(base::Bytes protocol_and_packet) {
  send_new(kProtocolReject, protocol_and_packet);
}

void Lcp::terminate() {
  send_new(kTerminateRequest, {});
  end();
}

Buffer Lcp::own_options() const {
  Buffer options;
  if (mru_ != 0) Option{kMru, be16(mru_)}.append_to(options);
  if (magic_ != 0) Option{kMagicNumber, be32(magic_)}.append_to(options);
  return options;
}

void Lcp::take_suggestion(const Option& option) {
  if (option.type == kMagicNumber) magic_ = new_magic();
  if (option.type != kMru) return;
  const std::uint16_t size = option.as_be16().value_or(0);
  // Without the option the peer is still bound by the size of a frame.
  mru_ = size >= line().settings.least_mru && size <= line().settings.mru ? size : 0;
}

void Lcp::take_rejection(const Option& option) {
  if (option.type == kMru) mru_ = 0;
  if (option.type == kMagicNumber) magic_ = 0;
}

Negotiation::Objections Lcp::judge(const std::vector<Option>& options) {
  peer_mru_ = line().settings.mru;
  login_ = Protocol::none;
  Objections objections;
  for (const Option& option : options) {
    if (option.type == kMru && option.as_be16()) {
      judge_mru(option, objections);
    } else if (option.type == kAuthentication && !line().settings.logins.empty()) {
      judge_login(option, objections);
    } else if (option.type == kMagicNumber && option.as_be32()) {
      judge_magic(option, objections);
    } else {
      option.append_to(objections.rejected);
    }
  }
  return objections;
}

void Lcp::judge_mru(const Option& option, Objections& objections) {
  const std::uint16_t asked = option.as_be16().value_or(0);
  peer_mru_ = std::clamp(asked, line().settings.least_mru, line().settings.mru);
  if (peer_mru_ != asked) Option{kMru, be16(peer_mru_)}.append_to(objections.suggested);
}

void Lcp::judge_login(const Option& option, Objections& objections) {
  const std::vector<Protocol>& logins = line().settings.logins;
  const auto known = std::ranges::find_if(logins, [&](Protocol login) {
    return std::ranges::equal(option.value, option_value(login));
  });
  if (known != logins.end()) {
    login_ = *known;
    return;
  }
  // A peer that passes over one suggestion is given the next.
  const Protocol instead = logins[logins_suggested_++ % logins.size()];
  Option{kAuthentication, option_value(instead)}.append_to(objections.suggested);
}

void Lcp::judge_magic(const Option& option, Objections& objections) const {
  // Our own number means that the line may be looped back.
  if (option.as_be32() != magic_ && option.as_be32() != 0U) return;
  Option{kMagicNumber, be32(new_magic())}.append_to(objections.suggested);
}

bool Lcp::receive_other(const ControlPacket& packet) {
  if (packet.code == kEchoRequest && is_open()) answer_echo(packet);
  if (packet.code == kEchoReply) unanswered_echoes_ = 0;
  if (packet.code == kProtocolReject && is_open()) {
    const Protocol rejected{base::ByteReader(packet.data).be16()};
    if (rejected == Protocol::ipcp || rejected == Protocol::ipv4) end();
  }
  return packet.code >= kProtocolReject && packet.code <= kDiscardRequest;
}

void Lcp::answer_echo(const ControlPacket& request) const {
  base::ByteReader in(request.data);
  Buffer reply = be32(magic_);
  append(reply, in.skip(reply.size()).rest());
  if (in.ok()) line().send_control(Protocol::lcp, {kEchoReply, request.id, reply});
}

}  // namespace host::ppp
