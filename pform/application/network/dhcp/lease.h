// The terms of a lease, as the server's replies state them.
#pragma once

#include <array>
#include <cstdint>

#include "pform/application/network/dhcp/client.h"
#include "pform/application/network/dhcp/message.h"

namespace orv::dhcp {

/// What has been offered so far. It takes effect only when it is recorded.
struct Terms {
  network_data data;
  std::size_t NumOfRouters = 0;
  std::array<base::Ipv4Address, 5> MY_Routers{};
  // In seconds from when the lease was asked for.
  std::uint32_t LeaseTime = 0;
  std::uint32_t RenewTime = 0;
  std::uint32_t RebindTime = 0;
};

/// False for an offer of no address. The TFTP server, the boot file and the call server stay as
/// they were when the offer lacks them.
bool read_offer(const Reply& offer, Terms& terms);

/// Takes the server and the three times from an ACK.
void setDhcpInfo(const Reply& ack, Terms& terms);

/// Takes the boot file from the ACK that grants an offer.
void read_granted_boot_file(const Reply& ack, Terms& terms);

/// Takes what an extension may change of the lease that is held, and traces the other differences
/// under the word `stage`.
void read_extension(const Reply& ack, const char* stage, network_data& held);

}  // namespace orv::dhcp
