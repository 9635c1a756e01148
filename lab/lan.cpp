// Switching, delaying, losing and recording frames.
#include "lab/lan.h"

#include <algorithm>

namespace lab {

// A frame sent by a plug goes through `accept`, which may lose, double or delay it, and `launch`,
// which copies it into `in_flight_`, sorted by the time it is due. One timer, set for the earliest
// frame, runs `deliver_due`, and `deliver` learns the sender's address and picks the receivers.
// Frames without delay take the same path, so a receiver is not called from within a send.
Lan::Lan(Agenda& agenda, std::uint64_t seed)
    : agenda_(agenda), random_(seed), timer_(agenda, [this] { deliver_due(); }) {}

void Lan::accept(const Plug& sender, base::Bytes frame) {
  // Frames that are spared draw no random numbers, and so do not alter what befalls the others.
  if (impairment_.only && !impairment_.only(frame)) return launch(sender, frame, {});
  if (happens(impairment_.loss)) return;
  for (int copies = happens(impairment_.duplication) ? 2 : 1; copies > 0; --copies) {
    // With a jitter of 20 the extra is 0 to 20. The 1 also keeps the divisor from being zero when
    // there is no jitter.
    launch(sender, frame, impairment_.delay + Time(random_() % (impairment_.jitter.count() + 1)));
  }
}

bool Lan::happens(double share) {
  return share > 0 && std::bernoulli_distribution(share)(random_);
}

void Lan::launch(const Plug& sender, base::Bytes frame, Time delay) {
  // Frames due at the same time keep the order in which they were sent, as a multimap puts equal
  // keys last.
  in_flight_.emplace(agenda_.now() + delay, InFlight{&sender, Frame(frame.begin(), frame.end())});
  timer_.start(in_flight_.begin()->first - agenda_.now());
}

void Lan::deliver_due() {
  // The first entry is looked up afresh each time, and taken out before delivery, since receivers
  // may send and so change the map. What they send without delay goes out in this same loop.
  while (!in_flight_.empty() && in_flight_.begin()->first <= agenda_.now()) {
    deliver(in_flight_.extract(in_flight_.begin()).mapped());
  }
  if (!in_flight_.empty()) timer_.start(in_flight_.begin()->first - agenda_.now());
}

void Lan::deliver(const InFlight& flight) {
  base::ByteReader reader(flight.frame);
  const base::MacAddress destination{reader.array<6>()};
  const base::MacAddress source{reader.array<6>()};
  // Group addresses are never learnt, so broadcasts and multicasts are always flooded.
  if (reader.ok() && !source.is_group() && flight.sender != nullptr)
    learnt_[source] = flight.sender;

  const auto known = learnt_.find(destination);
  std::vector<const Plug*> receivers = mirrors_;
  if (known == learnt_.end()) {
    receivers.insert(receivers.end(), plugs_.begin(), plugs_.end());
  } else if (std::ranges::find(mirrors_, known->second) == mirrors_.end()) {
    receivers.push_back(known->second);
  }
  std::erase(receivers, flight.sender);

  // A receiver may pull any plug, and `unplug` then takes it out of this round.
  round_ = std::move(receivers);
  for (const Plug* const& plug : round_) {
    if (plug != nullptr) plug->receiver_(flight.frame);
  }
}

void Lan::unplug(const Plug& plug) {
  std::erase(plugs_, &plug);
  std::erase(mirrors_, &plug);
  // Cleared, not erased, because `deliver` may be walking through this list.
  std::ranges::replace(round_, &plug, nullptr);
  std::erase_if(learnt_, [&](const auto& entry) { return entry.second == &plug; });
  // Frames under way still arrive, but no longer teach where their sender is.
  for (auto& [due, flight] : in_flight_) {
    if (flight.sender == &plug) flight.sender = nullptr;
  }
}

Plug::Plug(Lan& lan, Receiver receiver, Kind kind) : lan_(lan), receiver_(std::move(receiver)) {
  (kind == Kind::mirror ? lan_.mirrors_ : lan_.plugs_).push_back(this);
}

Plug::~Plug() {
  lan_.unplug(*this);
}

Station::Station(Lan& lan, Plug::Kind kind)
    : plug_(
          lan,
          [this, &agenda = lan.agenda()](base::Bytes frame) {
            frames_.push_back({agenda.now(), Frame(frame.begin(), frame.end())});
          },
          kind) {}

}  // namespace lab
