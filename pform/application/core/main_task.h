// The task "MAIN", which handles keys and network notices one at a time, and its key timers.
#pragma once

#include <cstdint>

#include "pform/application/core/main_mcb.h"
#include "pform/vxworks/mxp/src/mxp.h"

namespace orv {

/// "MAIQ"; null while there is no main task. Send to it through the router.
inline mxp_queue* main_qid = nullptr;

/// Creates the task, its queue and the key timers. Returns 1.
int appmain_task_create();
/// Deletes them all. Returns the executive's code, and 0 when there is no such task.
int appmain_task_delete();

/// These leave `timer.running` to the caller, and return the executive's code.
int appmain_timer_start(uiu_key_timer& timer, std::uint16_t milliseconds, std::uint16_t reload = 0);
int appmain_timer_abort(uiu_key_timer& timer);

}  // namespace orv
