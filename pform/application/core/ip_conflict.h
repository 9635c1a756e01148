// The task "IpCflt", which announces the telephone's address after another station has claimed it.
#pragma once

#include <string_view>

#include "base/address.h"

namespace orv {

/// Notes the other station, and starts four announcements, 5 s apart. Returns 1 when the task was
/// running already, 0 when it was started, and -1 when it could not be.
int save_conflict_macaddress(std::string_view mac_text);

/// The station that last claimed the address.
base::MacAddress get_conflict_macaddress();

/// Ends the conflict, if there is one, and tells the main task. The conflict task itself may call
/// it; to that caller it does not return.
void close_ip_conflict_task();

}  // namespace orv
