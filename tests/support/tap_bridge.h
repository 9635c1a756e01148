// A cable between a LAN of the lab and a TAP device.
#pragma once

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string>

#include "lab/lab.h"
#include "tests/support/network_namespace.h"

namespace tests {

/// Frames cross only while the lab runs, which must be on the real clock.
class TapBridge {
 public:
  /// Makes the device if the namespace has none of that name.
  TapBridge(lab::Lab& lab, lab::Lan& segment, const NetworkNamespace& where,
            const std::string& name)
      : lab_(lab), descriptor_(open_tap(where, name)), plug_(segment, [this](base::Bytes frame) {
          [[maybe_unused]] const auto written = write(descriptor_, frame.data(), frame.size());
        }) {
    lab_.watch(descriptor_, [this] { carry_to_lab(); });
  }
  ~TapBridge() {
    lab_.watch(descriptor_, {});
    close(descriptor_);
  }
  TapBridge(const TapBridge&) = delete;
  TapBridge& operator=(const TapBridge&) = delete;

 private:
  static int open_tap(const NetworkNamespace& where, const std::string& name) {
    const NetworkNamespace::Visit visit(where);
    ifreq request{};
    name.copy(request.ifr_name, IFNAMSIZ - 1);
    request.ifr_flags = IFF_TAP | IFF_NO_PI;
    const int descriptor = open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (ioctl(descriptor, TUNSETIFF, &request) != 0)
      throw std::runtime_error("cannot open " + name);
    return descriptor;
  }

  void carry_to_lab() {
    std::array<std::uint8_t, 2048> frame{};
    for (ssize_t size = 0; (size = read(descriptor_, frame.data(), frame.size())) > 0;) {
      plug_.send(base::Bytes(frame).first(static_cast<std::size_t>(size)));
    }
  }

  lab::Lab& lab_;
  int descriptor_;
  lab::Plug plug_;
};

}  // namespace tests
