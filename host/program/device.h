// How a model of some hardware takes its place in the program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "host/program/events.h"
#include "host/program/options.h"

namespace host {

/// The circumstances of one start of the firmware.
struct Start {
  /// "ORV7750K" or "ORV7730M".
  std::string_view image;
  Options options;
  /// What ended the run before; nothing at the first start.
  std::optional<ResetCause> cause;
  /// The boot key that is held now, by `--hold` or by a power request.
  BootKey hold = BootKey::none;

  [[nodiscard]] bool is_first() const { return !cause; }
  [[nodiscard]] bool is_power_on() const { return !cause || cause == ResetCause::power; }
};

struct Fault {
  enum class Kind { power_cut, flash_stuck, dsp_hang, dsp_dead, flash_worn };

  Kind kind;
  /// For a power cut: in which flash operation from now it falls; 0 for before the next.
  std::uint32_t after = 0;
  /// For a worn flash word: its offset in the flash.
  std::uint32_t at = 0;
};

/// A device is made afresh at every start, when `now()` is already right and the processor has not
/// yet run. A constructor that cannot use its file throws `std::runtime_error` with one clear line.
/// The destructor runs when the program exits, but not at a reset.
///
/// A control request is offered to each device, between two runs and outside the processor, until
/// one returns true. If none does, the request is answered with an error.
class Device {
 public:
  Device() = default;
  virtual ~Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  virtual bool on_key(std::string_view /*name*/, bool /*down*/) { return false; }
  virtual bool on_hook(bool /*lifted*/) { return false; }
  virtual bool on_link(EthernetPort /*port*/, bool /*up*/) { return false; }
  /// The frame has from 14 to 1518 bytes: a header, and at most a VLAN tag and a whole payload.
  virtual bool on_frame(EthernetPort /*port*/, base::Bytes /*frame*/) { return false; }
  virtual bool on_fault(const Fault& /*fault*/) { return false; }

  /// A request is about to be answered: files that the client may read must be current.
  virtual void before_reply() {}

  /// The last moment to flush files and to `keep` what outlives the reset (see reset.h).
  virtual void before_reset(ResetCause /*cause*/) {}
};

using Devices = std::vector<std::unique_ptr<Device>>;

/// Adds every device of the board, in the order in which they need each other. `start` outlives
/// them, and they are destroyed last first.
void make_devices(const Start& start, Devices& devices);

}  // namespace host
