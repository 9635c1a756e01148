// The state of the two Ethernet links, and the tools of the link-test menu.
#pragma once

#include <cstdint>

namespace orv {

/// Bits of the link status word.
inline constexpr std::uint32_t kLanLinkUp = 0x80;
inline constexpr std::uint32_t kPcLinkUp = 0x8000;

/// With `print` 0, returns the link status word of either network type. Otherwise it logs the state
/// of both links, and the result is of no use.
std::uint32_t eimLinkConfigShow(int print);

/// The switch driver's report of its links.
void store_phy_status(std::uint32_t status);

/// NAT type only. Forces the LAN link: 1 and 2 are 10 Mbit/s half and full duplex, 3 and 4 the same
/// at 100 Mbit/s, and 5 negotiates. Returns -1 for any other mode, else 0.
int phy_test(int mode);

/// NAT type only. Sends test frames out of the LAN port, and returns when the time is over.
void phy_send(std::uint32_t seconds);

}  // namespace orv
