// Sending the client's messages, and waiting for their replies. For the task "DHCT" only.
#pragma once

#include <cstdint>
#include <optional>

#include "pform/application/network/dhcp/message.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv::dhcp {

/// The trace key "DHCPC".
inline SpyKey spy_key = 0;

/// Waits of 4, 8, 16, 32 and 64 seconds and then from the start again, each perhaps a second less.
class BackOff {
 public:
  std::uint32_t getNextTimeout();

 private:
  std::uint32_t seconds_ = 0;
};

enum class Awaited { offer, ack_or_nak };

/// Replaces the client's socket with one on that address. If it cannot, the task ends.
void dhcpMsgInit(base::Ipv4Address address);

/// From 0.0.0.0 to everyone, past the IP stack.
void send_ifgateway(const Query& query);
/// Through the socket. False when the stack refuses it.
bool send_to_server(const Query& query, base::Ipv4Address server);

/// Waits that long for a fitting reply, whatever else arrives. A reply is valid until the next
/// wait.
std::optional<Reply> rcvAndCheckDhcpMsg(const Query& query, Awaited awaited, std::uint32_t seconds);

/// Waits `tries` times for a reply to a query that was just sent, and repeats it between the waits.
std::optional<Reply> waitChkReXmitMsg(const Query& query, Awaited awaited, int tries);

}  // namespace orv::dhcp
