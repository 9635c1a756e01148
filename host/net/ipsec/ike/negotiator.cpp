// IKE with one peer: when to begin, repeat and give up each exchange, and the keys that come of it.
#include "host/net/ipsec/ike/negotiator.h"

namespace host::net::ipsec::ike {
namespace {

/// Short, since somebody is waiting to be heard. It doubles with each repeat.
constexpr std::chrono::milliseconds kFirstWait{200};
constexpr int kMostRepeats = 4;
/// The old and the new of both ends.
constexpr std::size_t kMostKept = 4;

template <class T>
void keep(std::deque<T>& kept, T newest) {
  kept.push_front(std::move(newest));
  if (kept.size() > kMostKept) kept.pop_back();
}

Octets spi_of(const Channel& channel) {
  return join({channel.initiator, channel.responder});
}

template <class Slot>
bool is_running(const Slot& slot) {
  return slot && !slot->exchange.is_done();
}

}  // namespace

template <class Kind>
// NOLINTNEXTLINE(performance-unnecessary-value-param): it is moved, through a dependent member.
void Negotiator::say(Attempt<Kind>& attempt, Octets datagram, Time now) {
  attempt.said = std::move(datagram);
  attempt.repeats = 0;
  attempt.repeat_at = attempt.exchange.is_done() ? std::nullopt : std::optional(now + kFirstWait);
  if (!attempt.said.empty()) send_(attempt.said);
}

/// Says whether the message was for this attempt.
template <class Kind>
bool Negotiator::offer(Slot<Kind>& slot, const Message& message, base::Bytes datagram, Time now) {
  if (!slot) return false;
  if (std::ranges::equal(datagram, slot->heard)) {
    // While it runs, its timer repeats. If both ends answered repeats, they would never stop.
    if (slot->exchange.is_done() && !slot->said.empty()) send_(slot->said);
    return true;
  }
  const auto answer = slot->exchange.take(message);
  if (!answer) return false;
  slot->heard = join({datagram});
  say(*slot, *answer, now);
  if (slot->exchange.is_done()) conclude(slot->exchange, now);
  return true;
}

/// Only a sound first message takes the place of the peer's last attempt.
template <class Kind>
void Negotiator::answer_anew(Slot<Kind>& slot, Kind exchange, const Message& message,
                             base::Bytes datagram, Time now) {
  Slot<Kind> fresh{{std::move(exchange)}};
  if (offer(fresh, message, datagram, now)) slot.emplace(std::move(*fresh));
}

/// Repeats the last message when that is due, or ends the attempt and says so.
template <class Kind>
bool Negotiator::gives_up(Slot<Kind>& slot, Time now) {
  if (!slot || !slot->repeat_at || now < *slot->repeat_at) return false;
  if (slot->repeats == kMostRepeats) {
    slot.reset();
    return true;
  }
  slot->repeat_at = now + kFirstWait * (1 << ++slot->repeats);
  send_(slot->said);
  return false;
}

void Negotiator::receive(base::Bytes datagram, Time now) {
  const auto message = read_message(datagram);
  if (!message) return;
  const auto is_for = [&](auto& slot) { return offer(slot, *message, datagram, now); };
  if (is_for(own_main_) || is_for(peer_main_) || is_for(own_quick_) || is_for(peer_quick_)) return;
  if (message->exchange == Exchange::main_mode) {
    return answer_anew(peer_main_, MainMode(terms_), *message, datagram, now);
  }
  const auto found = std::ranges::find_if(
      channels_, [&](const Established& one) { return one.channel.carries(*message); });
  if (found == channels_.end()) return;
  if (message->exchange == Exchange::informational) return take_deletions(found->channel, *message);
  answer_anew(peer_quick_, QuickMode(terms_, found->channel), *message, datagram, now);
}

void Negotiator::conclude(const MainMode& exchange, Time now) {
  keep(channels_, {exchange.channel(), now + exchange.channel().lifetime});
}

void Negotiator::conclude(const QuickMode& exchange, Time now) {
  // The soft lifetime shrinks in step with a hard one that the peer has shortened.
  const Suite& suite = terms_.suite;
  const Time soft =
      Time(exchange.lifetime()) / suite.hard_lifetime.count() * suite.soft_lifetime.count();
  keep(keys_, {exchange.bundle(), now + soft, now + exchange.lifetime()});
  wanted_ = true;
  // This end began before the peer was listening, and the peer has since done the work.
  if (own_main_ && !own_main_->exchange.is_answered()) own_main_.reset();
}

void Negotiator::advance(Time now) {
  std::erase_if(keys_, [&](const Keys& one) { return now >= one.expiry; });
  std::erase_if(channels_, [&](const Established& one) { return now >= one.expiry; });
  gives_up(peer_main_, now);
  gives_up(peer_quick_, now);
  if (gives_up(own_main_, now)) wanted_ = false;
  if (gives_up(own_quick_, now)) {
    // The peer may have lost its keys in a reset.
    channels_.clear();
    wanted_ = false;
  }
  const bool has_fresh_keys = !keys_.empty() && now < keys_.front().renewal;
  if (wanted_ && !has_fresh_keys && !is_running(own_main_) && !is_running(own_quick_)) begin(now);
}

void Negotiator::begin(Time now) {
  if (channels_.empty()) {
    own_main_.emplace(Attempt<MainMode>{MainMode(terms_)});
    say(*own_main_, own_main_->exchange.begin(), now);
  } else {
    own_quick_.emplace(Attempt<QuickMode>{QuickMode(terms_, channels_.front().channel)});
    say(*own_quick_, own_quick_->exchange.begin(), now);
  }
}

std::optional<Time> Negotiator::next_due() const {
  Time due = Time::max();
  const auto count_in = [&](const auto&... slot) {
    ((due = std::min(due, slot ? slot->repeat_at.value_or(due) : due)), ...);
  };
  count_in(own_main_, peer_main_, own_quick_, peer_quick_);
  if (wanted_ && !is_running(own_main_) && !is_running(own_quick_)) {
    due = std::min(due, keys_.empty() ? Time{} : keys_.front().renewal);
  }
  return due == Time::max() ? std::nullopt : std::optional(due);
}

/// The channel is a copy, since the message may delete it.
// NOLINTNEXTLINE(performance-unnecessary-value-param): a reference would dangle.
void Negotiator::take_deletions(Channel channel, const Message& message) {
  const auto payloads =
      channel.open_hashed(message, {be32(message.id)}, channel.first_vector(message.id));
  for (const Payload& payload : payloads.value_or(Payloads{})) {
    if (payload.kind != Kind::deletion) continue;
    base::ByteReader in(payload.body);
    const Protocol protocol{in.skip(sizeof kIpsecDomain).u8()};
    const std::size_t spi_size = in.u8();
    for (in.skip(2); spi_size != 0 && in.remaining() >= spi_size;) {
      const Octets spi = join({in.bytes(spi_size)});
      if (protocol == Protocol::isakmp && spi == spi_of(channel)) forget(channel);
      std::erase_if(keys_, [&](const Keys& keys) {
        return std::ranges::any_of(keys.bundle.outbound, [&](const Association& one) {
          return protocol_of(one.transform()) == protocol &&
                 std::ranges::equal(be32(one.spi()), spi);
        });
      });
    }
    // The peer has hung up. Only more traffic is a reason to call on it again.
    wanted_ = !keys_.empty();
  }
}

void Negotiator::forget(const Channel& channel) {
  const auto is_it = [&](const Channel& other) { return spi_of(other) == spi_of(channel); };
  std::erase_if(channels_, [&](const Established& one) { return is_it(one.channel); });
  if (own_quick_ && is_it(own_quick_->exchange.channel())) own_quick_.reset();
}

void Negotiator::send_deletion(const Channel& channel, Protocol protocol, base::Bytes spi) {
  std::array<std::uint8_t, 8> fields{};
  base::ByteWriter out(fields);
  out.be32(kIpsecDomain).u8(static_cast<std::uint8_t>(protocol)).u8(spi.size()).be16(1);
  const std::uint32_t id = random_identifier();
  Octets vector = channel.first_vector(id);
  send_(channel.seal_hashed(Exchange::informational, id, {be32(id)},
                            {{Kind::deletion, join({fields, spi})}}, vector));
}

void Negotiator::take_leave() {
  if (channels_.empty()) return;
  for (const Keys& keys : keys_) {
    for (const Association& one : keys.bundle.inbound) {
      send_deletion(channels_.front().channel, protocol_of(one.transform()), be32(one.spi()));
    }
  }
  for (const auto& [channel, expiry] : channels_) {
    send_deletion(channel, Protocol::isakmp, spi_of(channel));
  }
}

}  // namespace host::net::ipsec::ike
