// The kernel's own shell routines.
#include <malloc.h>

#include "host/kernel/scheduler.h"
#include "port/console.h"
#include "port/shell.h"

namespace host {
namespace {

const char* status_of(const Task& task) {
  if (!task.waiting) return task.suspended ? "SUSPEND" : "READY";
  if (task.queue == nullptr) return task.suspended ? "DELAY+S" : "DELAY";
  return task.suspended ? "PEND+S" : "PEND";
}

void taskShow() {
  port::printf("%-14s %8s  %3s  %s\n", "NAME", "TID", "PRI", "STATUS");
  tasks().for_each([](const Task& task) {
    port::printf("%-14s %8x  %3d  %s\n", task.name.c_str(), static_cast<unsigned>(task.id),
                 task.priority, status_of(task));
  });
}

void resourceShow() {
  const struct mallinfo2 heap = mallinfo2();
  port::printf("tasks %zu, semaphores %zu, queues %zu, timers %zu, heap %zu\n", tasks().size(),
               semaphore_count(), message_queue_count(), timer_count(),
               heap.uordblks + heap.hblkhd);
}

template <int (*Call)(port::TaskId)>
int by_name(const char* name) {
  const port::TaskId task = port::taskNameToId(name);
  if (task != port::TaskId::none) return Call(task);
  port::printf("No task is named \"%s\".\n", name);
  return port::ERROR;
}

SHELL_ROUTINE(taskShow);
SHELL_ROUTINE_AS(i, taskShow);
SHELL_ROUTINE(resourceShow);
SHELL_ROUTINE_AS(tt, by_name<port::tt>);
SHELL_ROUTINE_AS(taskSuspend, by_name<port::taskSuspend>);
SHELL_ROUTINE_AS(taskResume, by_name<port::taskResume>);
SHELL_ROUTINE_AS(tickGet, port::tickGet);
SHELL_ROUTINE_AS(tickSet, port::tickSet);

}  // namespace
}  // namespace host
