// The life of a task.
#include "port/task.h"

#include <algorithm>

#include "host/kernel/scheduler.h"

namespace port {
namespace {

using namespace host;
using namespace std::chrono_literals;

constexpr int kLeastUrgent = 255;
// Giving way is the one kernel call that takes time, so that a loop around it lets the clock move.
constexpr Time kGiveWayTime = 10us;

bool is_priority(int priority) {
  return priority >= 0 && priority <= kLeastUrgent;
}

void task_body() {
  const Task& task = *running_task();
  task.entry(task.argument);
  taskDelete(task.id);
}

// Applies a change to a task, and then lets whoever should run now do so.
template <class Change>
int change_task(TaskId id, Change change) {
  Task* const task = tasks().find(id);
  if (task == nullptr) return fail(Errno::invalid_id);
  change(*task);
  reschedule();
  return OK;
}

// Undoes all that ties a task to other objects, which leaves it ready and holding nothing.
void detach(Task& task) {
  release_mutexes(task);
  task.priority = task.own_priority;
  task.preemption_locks = 0;
  task.interrupts_locked = false;
  task.suspended = false;
  task.owed = {};
  end_wait(task, WaitQueue::Outcome::destroyed);
}

void set_suspended(Task& task, bool suspended) {
  if (std::exchange(task.suspended, suspended) != suspended) requeue(task);
}

}  // namespace

TaskId taskSpawn(std::string_view name, int priority, std::size_t stack_bytes, TaskEntry entry,
                 std::uintptr_t argument) {
  if (!is_priority(priority) || entry == nullptr) {
    fail(Errno::invalid);
    return TaskId::none;
  }
  const TaskId id = tasks().add(std::make_unique<Task>(stack_bytes, task_body));
  if (id == TaskId::none) return id;
  change_task(id, [&](Task& task) {
    task.id = id;
    task.name = name;
    task.entry = entry;
    task.argument = argument;
    task.priority = task.own_priority = priority;
    requeue(task);
  });
  return id;
}

TaskId taskSpawn(std::string_view name, int priority, std::size_t stack_bytes, void (*entry)()) {
  const auto call = [](std::uintptr_t plain) { reinterpret_cast<void (*)()>(plain)(); };
  return taskSpawn(name, priority, stack_bytes, call, reinterpret_cast<std::uintptr_t>(entry));
}

int taskDelete(TaskId task) {
  return change_task(task, [](Task& doomed) {
    detach(doomed);
    discard(tasks().remove(doomed.id));
  });
}

int taskRestart(TaskId task) {
  return change_task(task, [](Task& again) {
    detach(again);
    rewind(again);
  });
}

int taskSuspend(TaskId task) {
  return change_task(task, [](Task& found) { set_suspended(found, true); });
}

int taskResume(TaskId task) {
  return change_task(task, [](Task& found) { set_suspended(found, false); });
}

bool taskIsSuspended(TaskId task) {
  const Task* const found = tasks().find(task);
  return found != nullptr && found->suspended;
}

int taskDelay(Ticks ticks) {
  Task& task = waiting_caller();
  if (ticks == 0) {
    spend(kGiveWayTime);
    requeue(task);
  } else {
    begin_wait(task, ticks);
  }
  reschedule();
  return OK;
}

int taskPrioritySet(TaskId task, int priority) {
  if (!is_priority(priority)) return fail(Errno::invalid);
  return change_task(task, [&](Task& found) {
    const bool borrowing = found.priority < found.own_priority;
    found.own_priority = priority;
    found.priority = borrowing ? std::min(found.priority, priority) : priority;
    requeue(found);
  });
}

TaskId taskIdSelf() {
  const Task* const task = running_task();
  return task != nullptr ? task->id : TaskId::none;
}

TaskId taskNameToId(std::string_view name) {
  const Task* const found = tasks().find_if([&](const Task& task) { return task.name == name; });
  return found != nullptr ? found->id : TaskId::none;
}

int taskIdVerify(TaskId task) {
  return tasks().find(task) != nullptr ? OK : fail(Errno::invalid_id);
}

const char* taskName(TaskId task) {
  const Task* const found = tasks().find(task);
  return found != nullptr ? found->name.c_str() : "";
}

int taskSpareSet(TaskId task, std::uintptr_t value) {
  return change_task(task, [&](Task& found) { found.spare = value; });
}

std::uintptr_t taskSpareGet(TaskId task) {
  const Task* const found = tasks().find(task);
  return found != nullptr ? found->spare : 0;
}

void taskLock() {
  if (Task* const task = running_task()) ++task->preemption_locks;
}

void taskUnlock() {
  Task* const task = running_task();
  if (task == nullptr || task->preemption_locks == 0) return;
  --task->preemption_locks;
  reschedule();
}

}  // namespace port
