// A TAP device of the host, as the far end of a cable.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "host/program/watch.h"

namespace host {

class Tap {
 public:
  using Receiver = std::function<void(base::Bytes frame)>;

  /// Makes the device if there is none of that name. Throws `std::runtime_error` when it cannot.
  Tap(const std::string& name, Receiver receiver);
  ~Tap();
  Tap(const Tap&) = delete;
  Tap& operator=(const Tap&) = delete;

  /// A frame that the device has no room for, or is not up for, is lost.
  void send(base::Bytes frame) const;

  /// Holds the device open across a reset, so that the host's side of it keeps its addresses.
  void keep() const;

 private:
  void receive();

  std::string kept_as_;
  int descriptor_;
  Receiver receiver_;
  std::optional<Watch> watch_;
};

}  // namespace host
