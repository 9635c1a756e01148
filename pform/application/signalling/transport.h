// The signalling socket, and the ways from it to the servers.
#pragma once

#include <cstdint>

#include "base/address.h"
#include "pform/application/signalling/message.h"

namespace orv {

/// Where the server in use listens.
inline base::Endpoint kp_sock_server;
/// Where the primary server does.
inline base::Endpoint primary_svr_sock;

/// Chooses the two ends, which in add-on-module mode are those of the set-up subnet.
void init_socket_for_kp();
/// Returns 1, or 0 after printing what failed.
int make_socket_for_signal();
void close_socket_for_signal();
void set_socket_option_for_signal(std::uint8_t tos);

/// Points `kp_sock_server` at `server_ip`.
void aim_at_server();
/// Whether a datagram from there comes from the server in use, or from the add-on module.
bool is_server_in_use(base::Ipv4Address source);

// Any task may send; it then waits a tick. Each returns 1, or 0 when the message did not leave.

int tx_with_kp_system(const PhoneMessage& message);
int tx_to_primary_system(const PhoneMessage& message);
/// To the address that an HXR server named in its answer; failing that, to the server in use.
int tx_with_hxr_system(const PhoneMessage& message);
/// From the RTP socket, which keeps that port open in a NAT. There is none before the first call.
int tx_with_media_kp_system(const PhoneMessage& message);
/// Whether the RTP socket exists, which it does from the first call on.
bool is_media_socket_open();
/// In turn, from the signalling socket to the server's and from the RTP socket to the server's;
/// the RTP socket's turns go from the signalling socket until the first call opens it.
int tx_with_kp_system_in_rotation(const PhoneMessage& message);

}  // namespace orv
