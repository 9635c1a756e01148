// The board's Ethernet: two jacks with their PHYs, and behind them the switch or the two MACs.
#include "host/board/ethernet/ethernet.h"

#include "host/board/chip.h"

namespace host {

using port::SwitchPort;

namespace {

// Decides where frames go between the jacks and the drivers. The reset line of MAC0 alone switches
// both jacks, and it is read anew for each frame, so a driver that changes it reroutes traffic at
// once. Arriving frames need a link that is up and then go to a MAC's listener or into the switch;
// departing ones come from a MAC or out of the switch and meet in `depart`.
bool macs_have_the_jacks() {
  return chip().reset_lines.level(port::RESET_MAC0);
}

constexpr SwitchPort port_behind(Jack jack) {
  return jack == Jack::lan ? SwitchPort::lan : SwitchPort::pc;
}

constexpr Controller mac_behind(Jack jack) {
  return jack == Jack::lan ? Controller::mac0 : Controller::mac1;
}

constexpr Jack jack_of(SwitchPort external) {
  return external == SwitchPort::lan ? Jack::lan : Jack::pc;
}

}  // namespace

// The switch's output is bound to this very object, so what leaves the switch comes back through
// `leave_switch`.
Ethernet::Ethernet() : switch_(std::bind_front(&Ethernet::leave_switch, this)) {}

void Ethernet::arrive(Jack jack, base::Bytes frame) {
  if (!link(jack).up) return;
  if (macs_have_the_jacks()) {
    if (const auto& hear = listener(mac_behind(jack)).frame) hear(frame, jack);
  } else if (listener(Controller::switch_host_port).frame) {
    switch_.receive(port_behind(jack), frame);
  }
}

void Ethernet::plug(Jack jack, bool in) {
  phy(jack).plugged = in;
  // Done before the drivers hear of the change, so a driver that then looks at the address table
  // no longer finds stations behind the dead jack.
  if (!in) switch_.forget_stations(port_behind(jack));
  report_links();
}

void Ethernet::start(Controller controller, Listener ears) {
  // Replaces any earlier listener whole. `stop` puts in an empty one, which is why every call to a
  // listener is preceded by a test.
  listener(controller) = std::move(ears);
}

void Ethernet::transmit(Controller controller, base::Bytes frame) {
  if (controller == Controller::switch_host_port) {
    switch_.receive(SwitchPort::host, frame);
  } else if (macs_have_the_jacks()) {
    depart(controller == Controller::mac0 ? Jack::lan : Jack::pc, frame);
  }
}

void Ethernet::offer_modes(Jack jack, unsigned modes) {
  phy(jack).modes = modes;
  report_links();
}

Ethernet::Link Ethernet::link(Jack jack) const {
  const Phy& end = phys_.at(static_cast<std::size_t>(jack));
  if (!end.plugged) return {};
  const bool fast = (end.modes & (port::kPhy100Half | port::kPhy100Full)) != 0;
  // Speed wins over duplex: with 10 full and 100 half on offer, the link is fast and half duplex.
  return {true, fast, (end.modes & (fast ? port::kPhy100Full : port::kPhy10Full)) != 0};
}

void Ethernet::depart(Jack jack, base::Bytes frame) {
  if (!cable_ || !link(jack).up) return;
  if (frame.size() >= kShortestFrame) return cable_(jack, frame);
  // A 42-byte frame goes out as 60 bytes, the last 18 zero. The padded copy is gone after the
  // call, so the cable must not keep a view of it.
  std::array<std::uint8_t, kShortestFrame> padded{};
  std::ranges::copy(frame, padded.begin());
  cable_(jack, padded);
}

void Ethernet::leave_switch(SwitchPort to, SwitchPort from, base::Bytes frame) {
  // The switch still takes the host's frames while the MACs have the jacks; what it sends out ends
  // here.
  if (macs_have_the_jacks()) return;
  if (to != SwitchPort::host) return depart(jack_of(to), frame);
  if (const auto& hear = listener(Controller::switch_host_port).frame) hear(frame, jack_of(from));
}

void Ethernet::report_links() {
  for (const Listener& driver : listeners_) {
    if (driver.link_changed) driver.link_changed();
  }
}

Ethernet& ethernet() {
  static Ethernet hardware;
  return hardware;
}

}  // namespace host
