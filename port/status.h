// How the operating system reports failure.
#pragma once

namespace port {

inline constexpr int OK = 0;
inline constexpr int ERROR = -1;

/// Why a call returned ERROR.
enum class Errno : int {
  none = 0,
  invalid_id,           ///< No such object, or it was deleted during the wait.
  unavailable,          ///< The call would have had to wait, and was told not to.
  timeout,              ///< The wait ran out.
  invalid,              ///< An argument is out of range, or the caller may not do this.
  no_resources,         ///< Memory or a table is exhausted.
  address_in_use,       ///< Another socket has that port.
  address_unavailable,  ///< No interface has that address.
  unreachable,          ///< There is no route.
  not_connected,        ///< The socket has no peer.
  connection_lost,      ///< The peer refused or reset the connection, or stopped answering.
};

/// The calling task's last failure.
Errno errnoGet();
void errnoSet(Errno error);

}  // namespace port
