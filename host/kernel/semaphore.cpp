// Binary semaphores and mutexes.
#include "host/kernel/scheduler.h"
#include "port/sync.h"

namespace host {
namespace {

using port::Errno;
using Outcome = WaitQueue::Outcome;

struct Semaphore {
  bool is_mutex = false;
  bool full = false;
  bool made_full = false;
  Task* owner = nullptr;
  int depth = 0;
  WaitQueue waiters;
};

IdTable<port::SemId, Semaphore>& semaphores() {
  return IdTable<port::SemId, Semaphore>::instance();
}

void set_priority(Task& task, int priority) {
  if (std::exchange(task.priority, priority) != priority) requeue(task);
}

// Waiters are woken to try again, not handed the mutex: one that was suspended in its wait would
// otherwise hold it without being able to run.
void free_mutex(Semaphore& mutex) {
  Task& owner = *std::exchange(mutex.owner, nullptr);
  mutex.depth = 0;
  if (--owner.mutexes_held == 0) set_priority(owner, owner.own_priority);
  while (Task* const waiter = mutex.waiters.front()) end_wait(*waiter, Outcome::woken);
}

int take_mutex(port::SemId id, port::Ticks timeout) {
  Task& caller = waiting_caller();
  while (Semaphore* const mutex = semaphores().find(id)) {
    if (mutex->owner == nullptr || mutex->owner == &caller) {
      mutex->owner = &caller;
      if (mutex->depth++ == 0) ++caller.mutexes_held;
      return port::OK;
    }
    if (timeout != port::NO_WAIT && caller.priority < mutex->owner->priority) {
      set_priority(*mutex->owner, caller.priority);
    }
    if (mutex->waiters.wait(timeout) != Outcome::woken) return port::ERROR;
  }
  return fail(Errno::invalid_id);
}

int give_mutex(Semaphore& mutex) {
  if (mutex.owner == nullptr || mutex.owner != running_task()) return fail(Errno::invalid);
  if (--mutex.depth == 0) {
    free_mutex(mutex);
    reschedule();
  }
  return port::OK;
}

}  // namespace

void power_off_semaphores() {
  semaphores().for_each([](Semaphore& semaphore) {
    semaphore.waiters.forget();
    semaphore.full = semaphore.made_full;
    semaphore.owner = nullptr;
    semaphore.depth = 0;
  });
}

void release_mutexes(Task& task) {
  semaphores().for_each([&](Semaphore& semaphore) {
    if (semaphore.owner == &task) free_mutex(semaphore);
  });
}

std::size_t semaphore_count() {
  return semaphores().size();
}

}  // namespace host

namespace port {

using namespace host;

SemId semBCreate(SemState initial) {
  auto semaphore = std::make_unique<Semaphore>();
  semaphore->full = semaphore->made_full = initial == SemState::full;
  return semaphores().add(std::move(semaphore));
}

SemId semMCreate() {
  auto mutex = std::make_unique<Semaphore>();
  mutex->is_mutex = true;
  return semaphores().add(std::move(mutex));
}

int semDelete(SemId semaphore) {
  Semaphore* const found = semaphores().find(semaphore);
  if (found != nullptr && found->owner != nullptr) free_mutex(*found);
  const int result = semaphores().destroy(semaphore);
  reschedule();
  return result;
}

int semTake(SemId semaphore, Ticks timeout) {
  if (timeout != NO_WAIT) waiting_caller();
  Semaphore* const found = semaphores().find(semaphore);
  if (found == nullptr) return fail(Errno::invalid_id);
  if (found->is_mutex) return take_mutex(semaphore, timeout);
  if (std::exchange(found->full, false)) return OK;
  return found->waiters.wait(timeout) == Outcome::woken ? OK : ERROR;
}

int semGive(SemId semaphore) {
  Semaphore* const found = semaphores().find(semaphore);
  if (found == nullptr) return fail(Errno::invalid_id);
  if (found->is_mutex) return give_mutex(*found);
  found->full = found->waiters.front() == nullptr;
  found->waiters.wake_one();
  return OK;
}

}  // namespace port
