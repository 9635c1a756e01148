// The MAC addresses that the Ethernet drivers are given.
#include "pform/bsp/mac_address.h"

#include <charconv>

#include "pform/bsp/board_facts.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"
#include "port/console.h"

namespace orv {
namespace {

struct AddressSource {
  const char* setting;
  /// Added to the last byte of the setting's address, with no carry.
  std::uint8_t step;
  base::MacAddress built_in;
};

/// By unit.
constexpr AddressSource kSources[] = {
    {"HWA_0", 0, {{0x00, 0xE0, 0xA6, 0x70, 0x75, 0x74}}},
    {"HWA_0", 1, {{0x00, 0xE0, 0xA6, 0x75, 0x75, 0x72}}},
    {"HWA_2", 0, {{0x00, 0xE0, 0xA6, 0x75, 0x75, 0x70}}},
    {"HWA_0", 0, {{0x00, 0xE0, 0xA6, 0x66, 0x46, 0xA2}}},
};
constexpr base::MacAddress kOtherUnits{{0x00, 0xE0, 0xA6, 0x02, 0x75, 0x70}};

base::MacAddress address_from(const AddressSource& source) {
  if (env_initialized != 1) return source.built_in;
  std::optional<base::MacAddress> address = sysEnetAddrCvt(env_text(source.setting));
  if (!address) return source.built_in;
  address->bytes.back() += source.step;
  return *address;
}

}  // namespace

base::MacAddress sysEnetAddrGet(int unit) {
  if (unit < 0 || unit >= std::ssize(kSources)) return kOtherUnits;
  base::MacAddress address = address_from(kSources[unit]);
  if (unit == 0 && appCheck_MacClone(address) != 0) {
    port::printf("[BOOTMSG] MAC Clone operation.\n");
  }
  return address;
}

std::optional<base::MacAddress> sysEnetAddrCvt(std::string_view text) {
  base::MacAddress address;
  text = base::trim(text);
  for (std::uint8_t& byte : address.bytes) {
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), byte, 16);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(std::min(static_cast<std::size_t>(stop - text.data()) + 1, text.size()));
  }
  return address;
}

}  // namespace orv
