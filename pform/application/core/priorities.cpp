// The priorities of the logging task and the shell.
#include "pform/application/core/priorities.h"

#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

bool sys_pri_funcs_called = false;

int set_priority(std::string_view task, int priority) {
  sys_pri_funcs_called = true;
  port::taskPrioritySet(port::taskNameToId(task), priority);
  return 1;
}

}  // namespace

int sys_set_log_low() {
  return set_priority("tLogTask", 70);
}

int sys_set_log_high() {
  return set_priority("tLogTask", 0);
}

int sys_set_shell_low() {
  return set_priority("tShell", 22);
}

int sys_set_shell_high() {
  return set_priority("tShell", 1);
}

bool sys_set_pri_called() {
  return sys_pri_funcs_called;
}

void sys_set_pri_not_called() {
  sys_pri_funcs_called = false;
}

SHELL_ROUTINE(sys_set_log_low);
SHELL_ROUTINE(sys_set_log_high);
SHELL_ROUTINE(sys_set_shell_low);
SHELL_ROUTINE(sys_set_shell_high);

}  // namespace orv
