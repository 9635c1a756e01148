// What a telephone shows to the world.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace host {

enum class EthernetPort { lan, pc };
enum class ResetCause { chip, watchdog, power };

/// Takes each event as it happens, at `now()`. Tasks, interrupts and alarms may all report; no
/// call waits or spends time. This base class lets every event pass unseen.
class Events {
 public:
  virtual ~Events() = default;

  virtual void console(std::string_view /*text*/) {}
  /// A frame, without its FCS, leaves a port that is cabled to the control socket.
  virtual void frame(EthernetPort /*port*/, base::Bytes /*frame*/) {}
  /// What is visible has changed. The lines are UTF-8 and right-trimmed.
  virtual void lcd(std::span<const std::string> /*lines*/) {}
  /// A lamp has changed: 0 off, 1, 2, or 3 for both colours.
  virtual void lamp(std::string_view /*name*/, int /*colour*/) {}
  virtual void reset(ResetCause /*cause*/) {}
};

/// Where the board models report: `events().lamp("F01", 1)`.
Events& events();

/// Sends all further events to `listener`, or nowhere when it is null.
void report_events_to(Events* listener);

}  // namespace host
