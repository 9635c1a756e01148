// The module's half of the set-up exchange.
#include "lab/add_on_module.h"

#include <algorithm>
#include <array>

#include "base/bytes.h"
#include "lab/call_server/wire.h"

namespace lab {
namespace {

enum MessageId : std::uint8_t {
  kAliveRequest = 170,
  kAliveAnswer = 171,
  kSetupRequest = 172,
  kSetupAnswer = 173,
};

constexpr base::Ipv4Address kFactoryAddress{10, 0, 0, 3};
// The size check in `receive` keeps `read_settings` within bounds, as its last field is 8 bytes at
// 90 and so ends before byte 98.
constexpr std::size_t kSetupSize = 100;
/// The alive request's eight bytes; a module takes no other.
constexpr std::array<std::uint8_t, 8> kAliveRequestPayload{1};
constexpr std::size_t kFamilyAt = 10;

// Needs a payload of at least 98 bytes, since nothing here checks the length. DHCP counts as on
// for a first byte of exactly 1, and any other value reads as off.
AddOnModule::Settings read_settings(base::Bytes payload) {
  // Each address lies at the start of 16 bytes, and a text that fills its field has no NUL.
  const auto address = [&](std::size_t at) {
    return base::Ipv4Address(payload[at], payload[at + 1], payload[at + 2], payload[at + 3]);
  };
  const auto text = [&](std::size_t at, std::size_t size) {
    const base::Bytes field = payload.subspan(at, size);
    return std::string(field.begin(), std::ranges::find(field, 0));
  };
  return {payload[0] == 1, address(2),   address(18), address(34),
          address(50),     text(66, 16), text(82, 8), text(90, 8)};
}

}  // namespace

// The socket is built on `host_`, so it must stay declared after it. It is also the last member,
// so the counters and settings exist before its callback can touch them.
AddOnModule::AddOnModule(Lan& lan, Manner manner)
    : manner_(manner),
      host_(lan, kFactoryAddress),
      socket_(host_, kSignallingPort, [this](const Datagram& datagram) { receive(datagram); }) {}

void AddOnModule::receive(const Datagram& datagram) {
  const std::optional<Report> request = read_report(datagram, host_.agenda().now());
  // What cannot be read, or is of another family, is dropped before it is counted.
  if (!request || request->header.at(kFamilyAt) != kLarge) return;
  const auto answer = [&](MessageId id) {
    socket_.send(request->from, to_datagram({kLarge, id, Octets(8)}));
  };
  if (request->id() == kAliveRequest &&
      std::ranges::equal(request->payload, kAliveRequestPayload)) {
    // Counted before the manner is looked at, so that a silent module still shows what it heard.
    ++alive_requests_;
    if (manner_ != Manner::silent) answer(kAliveAnswer);
  } else if (request->id() == kSetupRequest && request->payload.size() == kSetupSize) {
    ++setup_requests_;
    // `alive_only` and `silent` both end here, which leaves `settings_` as the last answered
    // request set it.
    if (manner_ != Manner::answers) return;
    settings_ = read_settings(request->payload);
    answer(kSetupAnswer);
  }
}

}  // namespace lab
