// The DHCP client: the task "DHCT", which obtains, applies and keeps the telephone's address.
#pragma once

#include <array>
#include <cstdint>

#include "base/address.h"
#include "base/text.h"
#include "port/clock.h"

namespace orv {

/// What a lease has told the telephone.
struct network_data {
  base::Ipv4Address address;  ///< 0.0.0.0 while none is held.
  base::Ipv4Address subnet_mask;
  base::Ipv4Address gateway;
  base::Ipv4Address server;
  std::uint32_t dns_count = 0;
  std::array<base::Ipv4Address, 4> dns_servers{};
  std::uint8_t time_server_count = 0;  ///< Up to 5, of which 4 are recorded.
  std::int32_t time_offset = 0;
  std::array<base::Ipv4Address, 4> time_servers{};
  base::Ipv4Address tftp_server;
  base::FixedText<127> boot_file;
  base::Ipv4Address call_server;
};

enum dhcp_state : int {
  DHCP_IDLE = 0,
  DHCP_INIT = 1,
  DHCP_SELECTING = 2,
  DHCP_REQUESTING = 3,
  DHCP_BOUND = 4,  ///< A lease is held from here on.
  DHCP_RENEWING = 5,
  DHCP_REBINDING = 6,
};

/// Starts the client, which then tries for ever. With the first lease it calls
/// `onDhcpcEvConfig(const network_data&, int first)` in its own task. Returns 1, or 0 on failure.
int dhcpc_init(std::uint16_t spy_level);

/// Post the start and the reset message to the client. They return 1, or 0 on failure.
int dhcpc_start();
int dhcpc_reset();

/// Any task or interrupt may ask.
dhcp_state get_current_dhcp_status();

/// Too long a time gives the longest wait that there is.
port::Ticks sec_2_ticks(std::uint32_t seconds);

}  // namespace orv
