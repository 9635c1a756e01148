// The board's Ethernet: two jacks with their PHYs, and behind them the switch or the two MACs.
#pragma once

#include <array>
#include <functional>

#include "base/bytes.h"
#include "host/board/ethernet/switch.h"

namespace host {

enum class Jack { lan, pc };

/// Where the processor's side meets the hardware. A MAC sits behind the jack of its own number.
enum class Controller { mac0, mac1, switch_host_port };

/// The jacks lead to the MACs once those are out of reset, and to the switch until then. The switch
/// passes nothing before its driver has started it. Frames take no time.
class Ethernet {
 public:
  struct Link {
    bool up = false;
    bool fast = false;
    bool full_duplex = false;
  };

  /// A driver's ears. They are the hardware's calls, which must not wait.
  struct Listener {
    std::function<void(base::Bytes frame, Jack from)> frame;
    std::function<void()> link_changed;
  };

  Ethernet();

  // The cables' side

  /// Names what takes the frames that leave a jack. It must not call `arrive`.
  void on_departure(std::function<void(Jack, base::Bytes)> cable) { cable_ = std::move(cable); }
  void arrive(Jack jack, base::Bytes frame);
  /// Both cables are in until this says otherwise.
  void plug(Jack jack, bool in);

  // The drivers' side

  void start(Controller controller, Listener ears);
  void stop(Controller controller) { start(controller, {}); }
  void transmit(Controller controller, base::Bytes frame);
  /// Takes the `port::kPhy` bits. The far end of a cable can do every mode.
  void offer_modes(Jack jack, unsigned modes);
  [[nodiscard]] Link link(Jack jack) const;
  EthernetSwitch& the_switch() { return switch_; }

 private:
  struct Phy {
    bool plugged = true;
    unsigned modes = port::kPhyNegotiateAll;
  };

  Phy& phy(Jack jack) { return phys_.at(static_cast<std::size_t>(jack)); }
  Listener& listener(Controller which) { return listeners_.at(static_cast<std::size_t>(which)); }
  void depart(Jack jack, base::Bytes frame);
  void leave_switch(port::SwitchPort to, port::SwitchPort from, base::Bytes frame);
  void report_links();

  std::array<Phy, 2> phys_;
  std::array<Listener, 3> listeners_;
  std::function<void(Jack, base::Bytes)> cable_;
  EthernetSwitch switch_;
};

Ethernet& ethernet();

}  // namespace host
