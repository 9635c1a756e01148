// The priorities of the logging task and the shell, which the start-up moves unless a developer
// has.
#pragma once

namespace orv {

/// Each records that a setter has run, and returns 1.
int sys_set_log_low();
int sys_set_log_high();
int sys_set_shell_low();
int sys_set_shell_high();

/// Read and clear that record.
bool sys_set_pri_called();
void sys_set_pri_not_called();

}  // namespace orv
