// The cables in the two Ethernet jacks. Each leads to a TAP device or to the control socket.
#include "host/program/cables/cables.h"

#include <stdexcept>

#include "host/program/reset.h"

namespace host {
namespace {

constexpr Jack jack_of(EthernetPort port) {
  return port == EthernetPort::lan ? Jack::lan : Jack::pc;
}

constexpr std::string_view kept_link(Jack jack) {
  return jack == Jack::lan ? "link.lan" : "link.pc";
}

}  // namespace

Cables::Cables(const Start& start) : has_pc_jack_(start.image != "ORV7730M") {
  const Options& options = start.options;
  if (!has_pc_jack_ && !options.pc_tap.empty()) {
    throw std::runtime_error("--pc: this model has no PC port");
  }
  if (!options.pcap.empty()) capture_.emplace(options.pcap);
  connect(Jack::lan, options.lan_tap);
  connect(Jack::pc, options.pc_tap);
  ethernet().on_departure(std::bind_front(&Cables::carry_out, this));
}

Cables::~Cables() {
  ethernet().on_departure({});
}

bool Cables::on_link(EthernetPort port, bool up) {
  if (!is_fitted(jack_of(port))) return false;
  ethernet().plug(jack_of(port), up);
  return true;
}

bool Cables::on_frame(EthernetPort port, base::Bytes frame) {
  if (!is_fitted(jack_of(port))) return false;
  carry_in(jack_of(port), frame);
  return true;
}

void Cables::before_reset(ResetCause /*cause*/) {
  for (const Jack jack : {Jack::lan, Jack::pc}) {
    keep_number(kept_link(jack), ethernet().link(jack).up ? 1 : 0);
    if (tap(jack)) tap(jack)->keep();
  }
  if (capture_) capture_->keep();
}

void Cables::connect(Jack jack, const std::string& tap_name) {
  ethernet().plug(jack, is_fitted(jack) && kept_number(kept_link(jack)).value_or(1) != 0);
  if (tap_name.empty()) return;
  tap(jack).emplace(tap_name, std::bind_front(&Cables::carry_in, this, jack));
}

void Cables::carry_in(Jack jack, base::Bytes frame) {
  if (!ethernet().link(jack).up) return;
  if (capture_ && jack == Jack::lan) capture_->record(frame);
  ethernet().arrive(jack, frame);
}

void Cables::carry_out(Jack jack, base::Bytes frame) {
  if (capture_ && jack == Jack::lan) capture_->record(frame);
  if (tap(jack)) {
    tap(jack)->send(frame);
  } else {
    events().frame(jack == Jack::lan ? EthernetPort::lan : EthernetPort::pc, frame);
  }
}

}  // namespace host
