// An Ethernet segment: a switch that learns addresses, and can be made to misbehave.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "base/address.h"
#include "base/bytes.h"
#include "lab/agenda.h"

namespace lab {

/// From the destination address to the end of the data, with no FCS.
using Frame = std::vector<std::uint8_t>;

struct SeenFrame {
  Time at;
  Frame bytes;
};

struct Impairment {
  /// The share of frames that is lost, from 0 to 1.
  double loss = 0;
  /// The share of the rest that arrives twice, each copy with a delay of its own.
  double duplication = 0;
  Time delay{};
  /// Each frame is delayed by up to this much more, so that frames overtake each other.
  Time jitter{};
  /// The frames that suffer; all of them when this is empty.
  std::function<bool(base::Bytes)> only;
};

class Plug;

/// It carries whatever it is given, runts and giants too, and takes no notice of VLAN tags.
class Lan {
 public:
  Lan(Agenda& agenda, std::uint64_t seed);

  /// Replaces the impairment; `impair({})` ends it. The same seed harms the same frames.
  void impair(Impairment impairment) { impairment_ = std::move(impairment); }

  [[nodiscard]] Agenda& agenda() const { return agenda_; }

 private:
  friend class Plug;

  struct InFlight {
    const Plug* sender;
    Frame frame;
  };

  void accept(const Plug& sender, base::Bytes frame);
  [[nodiscard]] bool happens(double share);
  void launch(const Plug& sender, base::Bytes frame, Time delay);
  void deliver_due();
  void deliver(const InFlight& flight);
  void unplug(const Plug& plug);

  Agenda& agenda_;
  std::mt19937_64 random_;
  Impairment impairment_;
  std::vector<const Plug*> plugs_;
  std::vector<const Plug*> mirrors_;
  std::vector<const Plug*> round_;
  std::map<base::MacAddress, const Plug*> learnt_;
  std::multimap<Time, InFlight> in_flight_;
  Timer timer_;
};

/// A place on a LAN, which must outlive it. What is sent arrives while the lab runs, never during
/// the call, so a receiver may send.
class Plug {
 public:
  /// A mirror is given every frame that the LAN delivers, whoever it is for.
  enum class Kind { station, mirror };
  using Receiver = std::function<void(base::Bytes)>;

  Plug(Lan& lan, Receiver receiver, Kind kind = Kind::station);
  ~Plug();
  Plug(const Plug&) = delete;
  Plug& operator=(const Plug&) = delete;

  void send(base::Bytes frame) { lan_.accept(*this, frame); }

 private:
  friend class Lan;

  Lan& lan_;
  Receiver receiver_;
};

/// Sends raw frames, and keeps those that reach it.
class Station {
 public:
  explicit Station(Lan& lan, Plug::Kind kind = Plug::Kind::station);

  void send(base::Bytes frame) { plug_.send(frame); }
  [[nodiscard]] const std::vector<SeenFrame>& frames() const { return frames_; }
  void clear() { frames_.clear(); }

 private:
  std::vector<SeenFrame> frames_;
  Plug plug_;
};

/// Keeps every frame on a LAN from now on.
class Capture : public Station {
 public:
  explicit Capture(Lan& lan) : Station(lan, Plug::Kind::mirror) {}
};

}  // namespace lab
