// A TAP device of the host, as the far end of a cable.
#include "host/program/cables/tap.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "host/program/reset.h"

namespace host {
namespace {

/// Then the telephone gets a turn, however fast the frames come.
constexpr int kFramesAtATime = 64;
/// More than any Ethernet frame, so that a giant which is cut to it is still a giant.
constexpr std::size_t kReadSize = 2048;

int open_tap(const std::string& name) {
  const auto failure = [&](int error) {
    return std::system_error(error, std::generic_category(), "cannot open the TAP device " + name);
  };
  if (name.size() >= IFNAMSIZ) throw failure(ENAMETOOLONG);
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

Tap::Tap(const std::string& name, Receiver receiver)
    : kept_as_("tap." + name), receiver_(std::move(receiver)) {
  const auto kept = kept_descriptor(kept_as_);
  descriptor_ = kept ? *kept : open_tap(name);
  watch_.emplace(descriptor_, [this] { receive(); });
}

Tap::~Tap() {
  close(descriptor_);
}

void Tap::send(base::Bytes frame) const {
  [[maybe_unused]] const auto written = write(descriptor_, frame.data(), frame.size());
}

void Tap::keep() const {
  keep_descriptor(kept_as_, descriptor_);
}

void Tap::receive() {
  std::array<std::uint8_t, kReadSize> frame{};
  for (int count = 0; count < kFramesAtATime; ++count) {
    const ssize_t size = read(descriptor_, frame.data(), frame.size());
    if (size < 0) {
      // A device that has been deleted would be reported as readable for ever.
      if (errno != EAGAIN && errno != EINTR) watch_.reset();
      return;
    }
    receiver_(base::Bytes(frame).first(std::min(static_cast<std::size_t>(size), frame.size())));
  }
}

}  // namespace host
