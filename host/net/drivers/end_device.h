// What the switch driver and the MAC drivers share: a device between a controller and the MUX.
#pragma once

#include <functional>
#include <map>

#include "host/board/ethernet/ethernet.h"
#include "port/ethernet.h"

namespace port {

class EndDevice {
 public:
  /// Received frames that may wait for "tNetTask"; more are dropped.
  static constexpr std::size_t kReceiveRing = 256;

  struct Counters {
    unsigned sent = 0;
    unsigned received = 0;
    unsigned dropped = 0;
  };

  /// Takes the frames that no other protocol is bound to.
  using IpStack = std::function<void(base::Bytes frame)>;

  /// Null when the controller has a driver already. A device is never freed, so a pointer to one
  /// that was unloaded is still safe to hand in.
  static EndDevice* load(host::Controller controller, base::MacAddress address, EndHooks hooks);
  /// Null when there is none.
  static EndDevice* loaded(host::Controller controller);
  static bool is_loaded(const EndDevice* device) { return device != nullptr && device->loaded_; }

  /// A power cut: no controller has a driver any more.
  static void power_off_all();

  void start();
  void stop();
  void unload();

  /// Whether the device runs and the frame is whole.
  [[nodiscard]] bool can_send(base::Bytes frame) const;
  int send(base::Bytes frame);

  [[nodiscard]] host::Controller controller() const { return controller_; }
  [[nodiscard]] base::MacAddress address() const { return address_; }
  [[nodiscard]] const Counters& counters() const { return counters_; }

  // The MUX's part
  EndInitText name;
  int unit = 0;
  std::map<std::uint16_t, MuxReceiver> protocols;
  IpStack ip_stack;

 private:
  void take_from_hardware(base::Bytes bytes, host::Jack from);
  void receive(base::Bytes bytes, host::Jack from);
  void report_links() const;

  host::Controller controller_{};
  base::MacAddress address_;
  EndHooks hooks_;
  Counters counters_;
  std::size_t frames_waiting_ = 0;
  bool loaded_ = false;
  bool started_ = false;
};

}  // namespace port
