// The kernel: the scheduler, its locks, queues and timers.
#include <gmock/gmock.h>

#include <string>

#include "host/kernel/simulation.h"
#include "port/interrupt.h"
#include "port/sync.h"
#include "port/task.h"
#include "tests/support/in_task.h"

namespace host {
namespace {

using namespace port;
using namespace std::chrono_literals;
using tests::in_task;

// The test's own task has priority 100.
constexpr int kUrgent = 10;
// A lower number is more urgent: tasks at 10 and 50 preempt the test, while one at 200 has to wait
// until the test blocks.
constexpr int kMiddling = 50;
constexpr int kLazy = 200;
constexpr std::size_t kStack = 4096;
constexpr int kLine = 7;

std::string order;
SemId semaphore;

// Adds a 'u' for each give it receives. Deleting the semaphore ends the wait with invalid_id,
// which adds the 'x' and lets the task finish.
void wait_for_gives() {
  while (semTake(semaphore, WAIT_FOREVER) == OK) order += 'u';
  order += errnoGet() == Errno::invalid_id ? 'x' : '?';
}

TEST(Scheduler, AnUrgentTaskRunsAtOnceUnlessALockHoldsItOff) {
  order.clear();
  in_task([] {
    semaphore = semBCreate(SemState::empty);
    // The new task runs at once and blocks on the empty semaphore, so the give below wakes it
    // before '1' is added.
    const TaskId urgent = taskSpawn("urgent", kUrgent, kStack, wait_for_gives);
    semGive(semaphore);
    order += '1';
    {
      // Under either lock the give does not switch tasks. '2' and '3' are therefore added first,
      // and the 'u' follows when the lock's scope ends.
      const PreemptionLock lock;
      semGive(semaphore);
      order += '2';
    }
    {
      const InterruptLock lock;
      semGive(semaphore);
      order += '3';
    }
    // A suspended task does not run even when its semaphore is given, so '4' comes before the 'u'
    // that taskResume lets through.
    taskSuspend(urgent);
    semGive(semaphore);
    order += '4';
    taskResume(urgent);
    semDelete(semaphore);
    EXPECT_EQ(order, "u12u3u4ux");
    EXPECT_EQ(taskIdVerify(urgent), ERROR);
  });
}

TEST(Scheduler, AnInterruptCutsIntoSpentTimeButWaitsForTheLock) {
  order.clear();
  in_task([] {
    // Static, so that the handler can reach it without a capture.
    static Time served;
    intConnect(kLine, [] {
      served = now();
      spend(1ms);
    });
    intEnable(kLine);
    Alarm device([] { raise_interrupt(kLine); });
    device.set_at(3ms);
    // The interrupt comes 3 ms into the 10 ms, and its handler's 1 ms is added on top: 3 + 1 + 7 =
    // 11.
    spend(10ms);
    EXPECT_EQ(served, 3ms);
    EXPECT_EQ(now(), 11ms);

    device.set_at(12ms);
    {
      // The alarm falls due at 12 ms, but the lock is held from 11 to 16 ms, so the handler runs
      // on release, at 16.
      const InterruptLock lock;
      spend(5ms);
    }
    EXPECT_EQ(served, 16ms);
  });
}

TEST(Scheduler, WaitsEndOnTheirTickAcrossTheCounterWrap) {
  order.clear();
  in_task([] {
    // Five ticks on from 0xFFFFFFFE the 32-bit counter has wrapped to 3. The wait starts 0.5 ms
    // into a tick yet ends on a tick boundary, at 10 ms and not at 10.5.
    tickSet(0xFFFFFFFE);
    spend(500us);
    EXPECT_EQ(semTake(semBCreate(SemState::empty), 5), ERROR);
    EXPECT_EQ(errnoGet(), Errno::timeout);
    EXPECT_EQ(now(), 10ms);
    EXPECT_EQ(tickGet(), 3U);
  });
}

TEST(Scheduler, ATaskIsRestartedOrDeletedWhereverItStands) {
  order.clear();
  in_task([] {
    semaphore = semMCreate();
    const TaskId task = taskSpawn("holder", kUrgent, kStack, [] {
      order += 's';
      const SemLock lock(semaphore);
      // True in the first run alone, so the task restarts itself once, with the lock held, and the
      // second run goes on to the delay.
      if (order == "s") taskRestart(taskIdSelf());
      taskDelay(10);
      order += '!';
    });
    // Restarts the task from outside, in the middle of its delay. It takes the mutex again in its
    // third run, which is why the take below fails.
    taskRestart(task);
    EXPECT_EQ(semTake(semaphore, NO_WAIT), ERROR);
    // Deletion has to give back the mutex that the task's SemLock holds, or the next take would
    // fail too.
    taskDelete(task);
    EXPECT_EQ(semTake(semaphore, NO_WAIT), OK);
    // Longer than the holder's delay of 10 ticks, so a run that had survived its restart or
    // deletion would show up as a '!'.
    taskDelay(20);
    EXPECT_EQ(order, "sss");
    EXPECT_NE(taskSpawn("next", kLazy, kStack, [] {}), task);
  });
}

TEST(Mutex, LendsItsWaitersPriorityToItsHolder) {
  order.clear();
  in_task([] {
    semaphore = semMCreate();
    semTake(semaphore, WAIT_FOREVER);
    // The holder may take its mutex again, and then has to give it as many times.
    semTake(semaphore, WAIT_FOREVER);
    taskSpawn("urgent", kUrgent, kStack, [] {
      const SemLock lock(semaphore);
      order += 'u';
    });
    // While the urgent task waits for the mutex, the test runs at priority 10 instead of 100, so
    // this task at 50 cannot cut in.
    taskSpawn("middling", kMiddling, kStack, [] { order += 'm'; });
    semGive(semaphore);
    order += '1';
    // The last give passes the mutex to the urgent task and ends the loan, so 'u' is added and
    // then 'm', both before the test goes on.
    semGive(semaphore);
    EXPECT_EQ(order, "1um");
  });
}

TEST(MessageQueue, KeepsOrderAndRefusesWhenFull) {
  order.clear();
  in_task([] {
    // Room for two messages of at most four bytes each.
    const MsgQId queue = msgQCreate(2, 4);
    const auto send = [&](std::string_view text) {
      return msgQSend(queue, std::as_bytes(std::span(text)), NO_WAIT);
    };
    const auto receive = [&] {
      std::string text(4, '\0');
      const int length = msgQReceive(queue, std::as_writable_bytes(std::span(text)), 1);
      // ERROR has to be ruled out before the length is cast to an unsigned size.
      return length == ERROR ? "nothing" : text.substr(0, static_cast<std::size_t>(length));
    };
    EXPECT_EQ(send("12345"), ERROR);
    send("a");
    send("bb");
    EXPECT_EQ(send("c"), ERROR);
    EXPECT_EQ(receive(), "a");
    // The receive has freed a place, and four bytes are just within the limit.
    send("dddd");
    EXPECT_EQ(receive(), "bb");
    EXPECT_EQ(receive(), "dddd");
    EXPECT_EQ(receive(), "nothing");
  });
}

TEST(Timers, AWatchdogRunsAtInterruptLevelAndAPosixTimerInATask) {
  order.clear();
  in_task([] {
    const auto note = [](std::uintptr_t) { order += intContext() ? 'i' : 't'; };
    wdStart(wdCreate(), 15, note);
    const TimerId timer = timer_create(note);
    // Goes off at ticks 10, 20 and 30 within the delay of 35, with the watchdog at 15 in between,
    // hence "titt". The long delay after timer_delete shows that nothing more comes.
    timer_settime(timer, 10, 10);
    taskDelay(35);
    timer_delete(timer);
    taskDelay(100);
    EXPECT_EQ(order, "titt");
  });
}

TEST(SchedulerDeathTest, WaitingAtInterruptLevelIsALoudFailure) {
  order.clear();
  const auto misbehave = [] {
    wdStart(wdCreate(), 1, [](std::uintptr_t) { taskDelay(1); });
    // Keeps the task waiting past tick 1, so that the watchdog goes off and calls taskDelay at
    // interrupt level.
    taskDelay(2);
  };
  EXPECT_DEATH(in_task(misbehave), "interrupt level.*port::taskDelay");
}

}  // namespace
}  // namespace host
