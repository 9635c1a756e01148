// Tasks. There is one processor, and the most urgent task that is ready always has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "port/clock.h"
#include "port/status.h"

namespace port {

/// Never used again once its task is gone. Every call refuses `none` with ERROR.
enum class TaskId : int { none = 0 };

/// Returning from the entry deletes the task.
using TaskEntry = void (*)(std::uintptr_t argument);

/// Priorities run from 0, the most urgent, to 255. Returns `none` on failure.
TaskId taskSpawn(std::string_view name, int priority, std::size_t stack_bytes, TaskEntry entry,
                 std::uintptr_t argument = 0);
TaskId taskSpawn(std::string_view name, int priority, std::size_t stack_bytes, void (*entry)());

/// Ends the task where it stands. The mutexes it holds are released, but no destructor on its
/// stack runs: a task that others may delete or restart must own no heap memory or socket there.
int taskDelete(TaskId task);
/// As a deletion, after which the task begins again at its entry, under the same id.
int taskRestart(TaskId task);

/// A suspended task does not run, though a wait that it is in goes on and may end.
int taskSuspend(TaskId task);
int taskResume(TaskId task);
bool taskIsSuspended(TaskId task);

/// Waits until that many ticks have been announced. 0 gives way to tasks of the same priority.
int taskDelay(Ticks ticks);

int taskPrioritySet(TaskId task, int priority);

/// `none` at interrupt level.
TaskId taskIdSelf();
TaskId taskNameToId(std::string_view name);
int taskIdVerify(TaskId task);
/// Empty for a task that does not exist.
const char* taskName(TaskId task);

/// One word of each task that is its creator's to use; 0 until it is set.
int taskSpareSet(TaskId task, std::uintptr_t value);
std::uintptr_t taskSpareGet(TaskId task);

/// Prints the task's stack trace on the console.
int tt(TaskId task);

/// Turns preemption off for the caller; others run only while it waits. Calls nest.
void taskLock();
void taskUnlock();

class [[nodiscard]] PreemptionLock {
 public:
  PreemptionLock() { taskLock(); }
  ~PreemptionLock() { taskUnlock(); }
  PreemptionLock(const PreemptionLock&) = delete;
  PreemptionLock& operator=(const PreemptionLock&) = delete;
};

}  // namespace port
