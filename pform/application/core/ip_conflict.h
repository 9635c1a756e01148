// The task "IpCflt", which announces the telephone's address after another station has claimed it.
#pragma once

#include <string_view>

#include "base/address.h"

namespace orv {

/// Notes the other station, and starts four announcements, 5 s apart; 5 s after the last, the
/// conflict is over. Returns 1 when the task was running already, 0 when it was started, and -1
/// when it could not be.
int save_conflict_macaddress(std::string_view mac_text);

/// The station that last claimed the address.
base::MacAddress get_conflict_macaddress();

/// Whether a conflict is going on.
bool get_conflict_flag();

/// Ends the conflict, if there is one, and tells the main task. Any task may; it never waits.
void clean_conflict_flag();

}  // namespace orv
