// Address translation between a private interface and one global address.
#pragma once

#include <cstdint>
#include <string_view>

namespace port {

/// Starts translating. The text has lines of the form "NAT IP Port Interface = 0, cpmac0", and
/// must give one "global" and one "local" port. Returns ERROR for a line that is not understood.
int natInit(std::string_view text);

/// Follows the data connections that FTP opens through servers on this port.
int natFtpInit(std::uint16_t server_port);

/// Static maps let connections in: a global port leads to a port of a private host.
int natStaticXlatEnable(bool enable);
int natTcpStaticAdd(std::string_view address, std::uint16_t local_port, std::uint16_t global_port);
int natUdpStaticAdd(std::string_view address, std::uint16_t local_port, std::uint16_t global_port);

/// While either port is off, nothing passes between the two.
int natPortEnable(int port_number, bool enable);

}  // namespace port
