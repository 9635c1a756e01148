// Finding, adding and ageing sessions. They expire when they are next looked at, so no timer runs.
#include "host/net/nat/sessions.h"

#include <algorithm>

namespace host::net::nat {

Session* SessionTable::from_inside(Protocol protocol, base::Endpoint local, base::Endpoint remote,
                                   Time now) {
  const auto found = by_inside_.find({protocol, local, remote});
  return found != by_inside_.end() ? unless_expired(found->second, now) : nullptr;
}

Session* SessionTable::from_outside(Protocol protocol, std::uint16_t global_port,
                                    base::Endpoint remote, Time now) {
  const auto found = by_outside_.find({protocol, global_port, remote});
  return found != by_outside_.end() ? unless_expired(*found->second, now) : nullptr;
}

Session* SessionTable::unless_expired(Session& session, Time now) {
  if (now < session.expires) return &session;
  remove(session);
  return nullptr;
}

Session& SessionTable::add(const Session& session) {
  const InsideKey inside{session.protocol, session.local, session.remote};
  const OutsideKey outside{session.protocol, session.global_port, session.remote};
  if (const auto old = by_inside_.find(inside); old != by_inside_.end()) remove(old->second);
  if (const auto old = by_outside_.find(outside); old != by_outside_.end()) remove(*old->second);
  if (size() == kCapacity) {
    const auto expiry = [](const auto& entry) { return entry.second.expires; };
    remove(std::ranges::min_element(by_inside_, {}, expiry)->second);
  }
  Session& added = by_inside_.emplace(inside, session).first->second;
  by_outside_[outside] = &added;
  return added;
}

void SessionTable::remove(const Session& session) {
  by_outside_.erase({session.protocol, session.global_port, session.remote});
  by_inside_.erase({session.protocol, session.local, session.remote});
}

std::optional<std::uint16_t> SessionTable::port_of(Protocol protocol, base::Endpoint local) const {
  const auto first = by_inside_.lower_bound({protocol, local, {}});
  if (first == by_inside_.end()) return std::nullopt;
  const Session& session = first->second;
  if (session.protocol != protocol || session.local != local) return std::nullopt;
  return session.global_port;
}

bool SessionTable::uses(Protocol protocol, std::uint16_t global_port) const {
  const auto first = by_outside_.lower_bound({protocol, global_port, {}});
  return first != by_outside_.end() && first->second->protocol == protocol &&
         first->second->global_port == global_port;
}

}  // namespace host::net::nat
