// A cable between a LAN of the lab and a TAP device of the host.
#pragma once

#include <string>

#include "lab/lab.h"

namespace lab {

/// Frames cross only while the lab runs, which must be on the real clock. Opening a TAP device
/// needs privilege, or one that was made for this user (`ip tuntap add NAME mode tap user USER`).
class TapCable {
 public:
  /// Opens the device of that name in this thread's network namespace, and makes it if there is
  /// none; one that is made goes when the program ends. Throws `std::system_error`, naming the
  /// device, when it cannot be opened.
  TapCable(Lab& lab, Lan& segment, const std::string& name);
  ~TapCable();
  TapCable(const TapCable&) = delete;
  TapCable& operator=(const TapCable&) = delete;

 private:
  void carry_to_lab();

  Lab& lab_;
  int descriptor_;
  Plug plug_;
};

}  // namespace lab
