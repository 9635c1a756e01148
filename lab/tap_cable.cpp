// Frames between a TAP device and the lab's LAN.
#include "lab/tap_cable.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace lab {
namespace {

/// More than any Ethernet frame.
constexpr std::size_t kReadSize = 2048;
/// Then the lab gets a turn, however fast the frames come.
constexpr int kFramesAtATime = 64;

int open_tap(const std::string& name) {
  const auto failure = [&](int error) {
    return std::system_error(error, std::generic_category(), "cannot open the TAP device " + name);
  };
  if (name.empty() || name.size() >= IFNAMSIZ) throw failure(EINVAL);
  ifreq request{};
  name.copy(request.ifr_name, name.size());
  request.ifr_flags = IFF_TAP | IFF_NO_PI;
  const int descriptor = open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) throw failure(errno);
  if (ioctl(descriptor, TUNSETIFF, &request) == 0) return descriptor;
  const int error = errno;
  close(descriptor);
  throw failure(error);
}

}  // namespace

TapCable::TapCable(Lab& lab, Lan& segment, const std::string& name)
    : lab_(lab), descriptor_(open_tap(name)), plug_(segment, [this](base::Bytes frame) {
        [[maybe_unused]] const auto written = write(descriptor_, frame.data(), frame.size());
      }) {
  lab_.watch(descriptor_, [this] { carry_to_lab(); });
}

TapCable::~TapCable() {
  lab_.watch(descriptor_, {});
  close(descriptor_);
}

void TapCable::carry_to_lab() {
  std::array<std::uint8_t, kReadSize> frame{};
  for (int count = 0; count < kFramesAtATime; ++count) {
    const ssize_t size = read(descriptor_, frame.data(), frame.size());
    // A device that has been deleted would be reported as readable for ever.
    if (size < 0 && errno != EAGAIN && errno != EINTR) lab_.watch(descriptor_, {});
    if (size <= 0) return;
    plug_.send(base::Bytes(frame).first(static_cast<std::size_t>(size)));
  }
}

}  // namespace lab
