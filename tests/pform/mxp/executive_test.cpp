// The executive: events, timers, its pools, the message ring and partitions.
#include <gmock/gmock.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "base/bytes.h"
#include "host/kernel/scheduler.h"
#include "host/program/events.h"
#include "pform/vxworks/mxp/src/blocks.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/partition.h"
#include "tests/support/in_task.h"
#include "tests/support/shell_routine.h"

namespace orv {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

// The test's own task has priority 100, so this one runs as soon as it can.
mxp_tcb* start_task(std::string_view name, port::TaskEntry entry) {
  // By the time this returns, the new task has normally run up to its first wait or its end. Many
  // tests rely on that and look at `seen` on the very next line, without a delay.
  return mvx_create_task(name, entry, 0, 50, 4096);
}

// The tasks' functions are plain function pointers and cannot capture anything, so they hand their
// results to the test through this list. Its order is the order in which the tasks ran.
std::vector<unsigned> seen;

// The body is a function pointer too, so it can use only globals and statics. A test that needs
// its fixture inside the task calls in_task itself.
void with_executive(void (*body)()) {
  seen.clear();
  tests::in_task([body] {
    mvxCreate();
    body();
  });
}

void note_wait(mxp_events mask, mxp_wait_mode mode, port::Ticks timeout) {
  mxp_events bits = 0;
  const int rc = XevWait(mask, mode, timeout, &bits);
  // A failed wait is noted as 1000 plus its code, which keeps it apart from the small event masks
  // used here: 1002 is a time-out, and 1012 a wait that was not to block and found nothing.
  seen.push_back(rc == MXP_OK ? bits : 1000U + static_cast<unsigned>(rc));
}

TEST(Executive, EventWaitsMatchAnyOrAllAndKeepALatePost) {
  with_executive([] {
    mxp_tcb* const task = start_task("TONEQ", [](mxp_word) {
      note_wait(0x3, MXP_WAIT_ALL, port::WAIT_FOREVER);
      note_wait(0x3, MXP_WAIT_ANY, port::NO_WAIT);
      note_wait(0xC, MXP_WAIT_ANY, port::NO_WAIT);
      note_wait(0x10, MXP_WAIT_ANY, 5);
      note_wait(0x10, MXP_WAIT_ANY, port::NO_WAIT);
      note_wait(0x10, MXP_WAIT_ANY, 5);
      XtDelete(nullptr);
    });
    const port::TaskId id = port::taskNameToId("tMVX_TONE");
    // Bits 0x5 contain only one of the two that the first wait needs, so the task stays blocked.
    // The 0x2 that follows completes 0x3; the wait takes just those two bits and leaves 0x4 for
    // the third wait.
    XevPost(task, 0x5);
    EXPECT_TRUE(seen.empty());
    XevPost(task, 0x2);

    // The post comes after the time-out, but before the task has run again.
    port::taskSuspend(id);
    port::taskDelay(10);
    XevPost(task, 0x10);
    port::taskResume(id);
    port::taskDelay(10);
    EXPECT_THAT(seen, ElementsAre(0x3, 1012, 0x4, 1002, 0x10, 1002));
    // The task has deleted itself, so its name is no longer found.
    mxp_tcb* found = nullptr;
    EXPECT_EQ(XtIdentify("TONE", &found), 1);
  });
}

// A plain task, even one whose spare word points at another task's block, is no executive task:
// it may not wait for events.
TEST(Executive, OnlyATaskThatItsBlockNamesIsAnExecutiveTask) {
  with_executive([] {
    mxp_tcb* const task = start_task("TONE", [](mxp_word) { port::taskDelay(port::WAIT_FOREVER); });
    const port::TaskId executive = port::taskNameToId("tMVX_TONE");
    EXPECT_EQ(mvxTaskVx2Mxp(executive), task);
    EXPECT_EQ(mvxTaskVx2Mxp(port::taskIdSelf()), nullptr) << "a spare word of 0";

    const auto wait_for_events = [](std::uintptr_t) {
      mxp_events bits = 0;
      // This is reached only if XevWait returns, which it must not do for a plain task: `seen`
      // stays empty.
      seen.push_back(static_cast<unsigned>(XevWait(0x1, MXP_WAIT_ANY, port::NO_WAIT, &bits)));
    };
    for (const bool borrowed : {false, true}) {
      // Priority 200 is less urgent than the test's own 100, so the spare word can be set before
      // the task first runs. The delay below then lets it run.
      const port::TaskId plain = port::taskSpawn("tPlain", 200, 8192, wait_for_events);
      if (borrowed) port::taskSpareSet(plain, reinterpret_cast<std::uintptr_t>(task));
      // The borrowed word leads to a real block, but that block names a different task, so the
      // look-up must answer null in both rounds.
      EXPECT_EQ(mvxTaskVx2Mxp(plain), nullptr) << borrowed;
      port::taskDelay(2);
      EXPECT_TRUE(port::taskIsSuspended(plain)) << "a fatal error, borrowed " << borrowed;
      port::taskDelete(plain);
    }
    EXPECT_TRUE(seen.empty());
    XtDelete(task);
  });
}

// A post raises the queue's events on its owner, and a queue is found by its name.
TEST(Executive, APostRaisesTheQueuesEventsOnItsOwnerAndAQueueIsFoundByItsName) {
  with_executive([] {
    // The owner waits for both bits of 0x30, so it wakes only if one post raises the whole mask of
    // the queue.
    mxp_tcb* const owner = start_task("OWNR", [](mxp_word) {
      note_wait(0x30, MXP_WAIT_ALL, port::WAIT_FOREVER);
      port::taskDelay(port::WAIT_FOREVER);
    });
    mxp_queue* owned = nullptr;
    mxp_queue* plain = nullptr;
    ASSERT_EQ(XqCreate({"OWNEDQ", 4, owner, 0x30}, &owned), 0);
    ASSERT_EQ(XqCreate({"PLAIN", 4}, &plain), 0);
    // A queue made without an owner takes the message and wakes nobody.
    EXPECT_EQ(XqPost(plain, 1), 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(XqPost(owned, 2), 0);
    EXPECT_THAT(seen, ElementsAre(0x30));

    mxp_queue* found = nullptr;
    // Only the first four characters of a name count: "OWNEDQ" is found as "OWNE".
    EXPECT_EQ(XqIdentify("OWNE", &found), 0);
    EXPECT_EQ(found, owned);
    EXPECT_EQ(XqIdentify("NONE", &found), 1);
    XtDelete(owner);
  });
}

TEST(Executive, ATimerFiresAfterItsDelayAndThenAtItsReloadUntilTheQueueIsFull) {
  with_executive([] {
    // The queue holds just two words, which the last part of the test depends on.
    mxp_queue* const queue = mvx_create_queue("Q", nullptr, 2, 0);
    mxp_timer* const timer = mvx_create_timer(0, 77, &queue);
    // 28 is the answer for a timer that was not started, 27 below the one for a timer that has
    // already expired.
    EXPECT_EQ(XtmrAbort(timer), 28);
    XtmrStart(timer, 10, 3);
    mxp_word word = 0;
    while (seen.size() < 3 && XqWait(queue, 20, &word) == 0) seen.push_back(port::tickGet());
    // The first word comes after the delay of 10 and the next ones at the reload of 3. These are
    // plain readings of the tick counter, so the test counts on starting at tick 0.
    EXPECT_THAT(seen, ElementsAre(10, 13, 16));
    EXPECT_EQ(word, 77U);
    EXPECT_EQ(XtmrAbort(timer), 0);
    // An empty queue answers 10 when the call may not wait and 2 when its time runs out. The
    // second also shows that the aborted timer posts no more in 50 ticks.
    EXPECT_EQ(XqWait(queue, 0, &word), 10);
    EXPECT_EQ(XqWait(queue, 50, &word), 2);

    // With a reload of -1 the timer posts a single word. That fills one of the two places, so the
    // first post below still fits and the second is refused with 9.
    XtmrStart(timer, 1, -1);
    port::taskDelay(5);
    EXPECT_EQ(XtmrAbort(timer), 27);
    EXPECT_EQ(XqPost(queue, 1), 0);
    EXPECT_EQ(XqPost(queue, 2), 9);
  });
}

TEST(Executive, ExhaustedPoolsAnswerWithTheirCodesAndANewEnvironmentIsEmpty) {
  with_executive([] {
    // The tasks sleep without end, so that each keeps its block while the pool is filled.
    const auto rest = [](mxp_word) { XtSleep(nullptr, port::WAIT_FOREVER); };
    // The trace log has one task and one queue.
    for (int count = 1; count < 30; ++count)
      ASSERT_EQ(XtCreate({"T", 9, 999}, rest, 0, nullptr), 0);
    EXPECT_EQ(XtCreate({"T", 9, 999}, rest, 0, nullptr), 4);
    mxp_queue* queue = nullptr;
    for (int count = 1; count < 70; ++count) ASSERT_EQ(XqCreate({"Q", 1}, &queue), 0);
    EXPECT_EQ(XqCreate({"Q", 1}, &queue), 7);
    // This relies on the refused XqCreate above leaving `queue` at the last one made. The system's
    // id is copied out now, because the block belongs to the old environment, which the next
    // mvxCreate replaces.
    const port::MsgQId system_queue = queue->id;
    ASSERT_EQ(port::msgQNumMsgs(system_queue), 0);

    mvxCreate();
    EXPECT_EQ(port::taskNameToId("tMVX_T"), port::TaskId::none);
    EXPECT_EQ(port::msgQNumMsgs(system_queue), port::ERROR) << "the old queues went with it";
    start_task("TMR", [](mxp_word) {
      mxp_timer* timer = nullptr;
      do {
        seen.push_back(static_cast<unsigned>(XtmrCreate(1, nullptr, 0, &timer)));
      } while (seen.back() == 0);
    });
    // The pool has 150 timers. The 151st request is a fatal error, which suspends the task inside
    // XtmrCreate before anything more is noted. Resumed by hand, the call returns 25, and that
    // ends the loop.
    EXPECT_EQ(seen.size(), 150U);
    port::taskResume(port::taskNameToId("tMVX_TMR"));
    EXPECT_EQ(seen.back(), 25U);
  });
}

TEST(MessageRing, RefusesWhenFullAndAReceivedMessageOutlivesItsSlot) {
  with_executive([] {
    // The ring has two slots while the queue has room for 100 messages, so a refusal can only come
    // from the ring.
    MessageRing<int, 2> ring;
    mxp_queue* const queue = mvx_create_queue("Q", nullptr, 100, 0);
    EXPECT_FALSE(ring.post(nullptr, 0));
    EXPECT_TRUE(ring.post(queue, 1) && ring.post(queue, 2));
    EXPECT_EQ(ring.post(queue, 3).outcome, RingResult::Outcome::refused);
    // Receiving frees the slot, and the next post needs that very slot for the 4. The first
    // message must still read 1 afterwards, so the result may not refer to the slot.
    const std::optional<int> first = receive_message<int>(queue);
    EXPECT_TRUE(ring.post(queue, 4));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(receive_message<int>(queue), 2);
    EXPECT_EQ(receive_message<int>(queue), 4);
  });
}

// The functions given to is_fatal cannot capture, so the partition they work on is kept here.
mxp_part* partition;

// True when `misuse` of a buffer of 16 bytes ends in a fatal error.
bool is_fatal(void (*misuse)(std::uint8_t* buffer)) {
  // The task's function cannot capture `misuse`, so it goes through this static, which has to be
  // set before the task starts.
  static void (*act)(std::uint8_t*);
  act = misuse;
  mxp_tcb* const task = start_task("USER", [](mxp_word) {
    void* buffer = nullptr;
    XpBalloc(partition, &buffer);
    act(static_cast<std::uint8_t*>(buffer));
    XpBfree(partition, buffer);
    port::taskDelay(port::WAIT_FOREVER);
  });
  // The task has already run: it is either in its last delay, after a free that was accepted, or
  // suspended by a fatal error.
  const bool suspended = port::taskIsSuspended(port::taskNameToId("tMVX_USER"));
  // The task goes, but a buffer that it could not give back stays taken. The test of misuse below
  // counts on that.
  XtDelete(task);
  return suspended;
}

TEST(Partition, FitsItsStatedSizeAndCatchesMisuse) {
  with_executive([] {
    // The room is for two buffers of 16 bytes with 8 bytes of guard each, and 64 bytes for the
    // partition itself.
    alignas(8) static std::array<std::uint8_t, (16 + 8) * 2 + 64> region;
    mxp_seg* segment = nullptr;
    // The answer 3 means that the name is taken, even before the test has made a segment of its
    // own.
    EXPECT_EQ(XsegCreate("DGSG", region, &segment), 3);
    ASSERT_EQ(XsegCreate("SEG", region, &segment), 0);
    // Sizes are rounded up to a multiple of 8. 17 becomes 24 and two such buffers do not fit; 9
    // becomes 16 and fits exactly.
    EXPECT_EQ(XpCreate("P", 2, 17, segment, false, nullptr, &partition), 18);
    ASSERT_EQ(XpCreate("P", 2, 9, segment, false, nullptr, &partition), 0);
    // The start of the region lies inside the partition's memory but is not a buffer that it gave
    // out.
    EXPECT_EQ(XpBfree(partition, region.data()), 23);

    // Byte 15 is the last of the rounded size, beyond the 9 bytes asked for, and may be written.
    EXPECT_FALSE(is_fatal([](std::uint8_t* buffer) { buffer[15] = 1; }));
    // The misuse frees the buffer, so the free that follows in is_fatal is the second one. The
    // buffer itself is back in the partition by then.
    EXPECT_TRUE(is_fatal([](std::uint8_t* buffer) { XpBfree(partition, buffer); }));
    void* buffer = nullptr;
    EXPECT_EQ(XpBalloc(partition, &buffer), 0);
    auto* const first = static_cast<std::uint8_t*>(buffer);
    // Byte 16 is the first behind the buffer. The damage is found when the buffer is freed, so
    // that free fails and the buffer is lost to the partition.
    EXPECT_TRUE(is_fatal([](std::uint8_t* last) { last[16] = 1; }));
    // One buffer is held by the test and the other was lost in the step before, so none is left.
    EXPECT_EQ(XpBalloc(partition, &buffer), 18);
    // Where a third buffer would begin is outside the partition.
    EXPECT_EQ(XpBfree(partition, first + 2 * (16 + 8)), 23);
  });
}

// The guard word in the eight bytes before a buffer's data counts its allocations, modulo 128, and
// says whether it is taken; the 129th allocation has the number of the first.
TEST(Partition, EachAllocationAdvancesTheBuffersSequenceNumberInItsGuardWord) {
  with_executive([] {
    // There is room for a single buffer, so each round is given the same one and its count goes up
    // by one.
    alignas(8) static std::array<std::uint8_t, (8 + 8) + 64> region;
    mxp_seg* segment = nullptr;
    ASSERT_EQ(XsegCreate("SEG", region, &segment), 0);
    ASSERT_EQ(XpCreate("P", 1, 8, segment, false, nullptr, &partition), 0);
    void* buffer = nullptr;
    // 130 rounds go past the wrap: allocation 127 has the number 127, 128 has 0 and 129 has 1
    // again.
    for (std::uint32_t allocation = 1; allocation <= 130; ++allocation) {
      ASSERT_EQ(XpBalloc(partition, &buffer), 0);
      const auto guard = [&] {
        return base::ByteReader({static_cast<std::uint8_t*>(buffer) - 8, 4}).be32();
      };
      const std::uint32_t sequence = allocation % 128;
      EXPECT_EQ(guard(), 0x1022'9300U | sequence) << allocation;
      ASSERT_EQ(XpBfree(partition, buffer), 0);
      // After the free only the bit 0x100 has changed; the number stays until the next allocation.
      // The word can still be read because the region is static.
      EXPECT_EQ(guard(), 0x1022'9200U | sequence) << allocation;
    }
  });
}

TEST(Executive, AThreadRunsItsStartOnceAndThenItsEventFunctionForEachPost) {
  with_executive([] {
    const mxp_thread_function start = [](mxp_word argument) { seen.push_back(argument); };
    const mxp_thread_event_function on_event = [](mxp_word argument, mxp_events events) {
      // The argument goes into the thousands, so that one number shows both: 7 with the events 0x6
      // gives 7006, and with 0x100 it gives 7256.
      seen.push_back(argument * 1000 + events);
    };
    mxp_tcb* thread = nullptr;
    ASSERT_EQ(XthCreate({"THREAD", 50, 4096}, start, on_event, 7, &thread), 0);
    mxp_tcb* found = nullptr;
    EXPECT_EQ(XtIdentify("THRE", &found), 0);
    EXPECT_EQ(found, thread);
    // The thread is more urgent than the test, so it handles each post before the next is made.
    // Otherwise the bits could run together into one call.
    XevPost(thread, 0x6);
    XevPost(thread, 0x100);
    // Every one of the 32 bits wakes it.
    XevPost(thread, 0x1);
    XevPost(thread, 0x8000'0000);
    EXPECT_THAT(seen, ElementsAre(7, 7006, 7256, 7001, 7000 + 0x8000'0000U));

    // A thread without either of its functions is a fatal error before it runs any.
    seen.clear();
    for (const bool with_start : {false, true}) {
      mxp_tcb* broken = nullptr;
      // Creating such a thread succeeds. The error comes only in the thread itself, which is found
      // suspended, and neither the start nor the event function has added to `seen`.
      ASSERT_EQ(XthCreate({"HALF", 50, 4096}, with_start ? start : nullptr,
                          with_start ? nullptr : on_event, 8, &broken),
                0);
      XevPost(broken, 0x1);
      EXPECT_TRUE(port::taskIsSuspended(port::taskNameToId("tMVX_HALF"))) << with_start;
      XtDelete(broken);
    }
    EXPECT_TRUE(seen.empty());

    // A thread's mask and sleep are for an executive task: the test's own task is none.
    EXPECT_EQ(XthSetEventMask(thread, 0x3, MXP_WAIT_ALL), 0);
    EXPECT_EQ(XthSetEventMask(nullptr, 0x3, MXP_WAIT_ALL), 5);
    EXPECT_EQ(XthSleep(nullptr, 1, start, 9), 5);
    EXPECT_TRUE(seen.empty());
    XtDelete(thread);

    // After its sleep, the function is called with the argument.
    start_task("NAP", [](mxp_word) {
      // The function adds the current tick to its argument, so the one number shows both that it
      // got the 900 and that it ran 4 ticks later.
      XthSleep(
          nullptr, 4, [](mxp_word argument) { seen.push_back(argument + port::tickGet()); }, 900);
    });
    EXPECT_TRUE(seen.empty());
    // The clock has not moved since the task started to sleep, as the test has not waited in
    // between.
    const port::Ticks now = port::tickGet();
    port::taskDelay(10);
    EXPECT_THAT(seen, ElementsAre(900 + now + 4));
  });
}

TEST(Executive, ATimerWithEventBitsRaisesThemOnTheTaskThatMadeIt) {
  with_executive([] {
    start_task("TMR", [](mxp_word) {
      mxp_timer* timer = nullptr;
      // There is no queue here, only the bits 0x8, which go to the task that makes this call. The
      // timer must therefore be created inside the task that waits.
      ASSERT_EQ(XtmrCreate(0x8, nullptr, 0, &timer), 0);
      XtmrStart(timer, 5, 0);
      const port::Ticks start = port::tickGet();
      note_wait(0x8, MXP_WAIT_ANY, 20);
      seen.push_back(port::tickGet() - start);
      // With a reload of 0 nothing more is raised, so the second wait runs out after 20 ticks.
      note_wait(0x8, MXP_WAIT_ANY, 20);
      EXPECT_EQ(XtmrDelete(timer), 0);
    });
    // The task needs 5 and then 20 ticks; 50 let it finish before its results are read.
    port::taskDelay(50);
    EXPECT_THAT(seen, ElementsAre(0x8, 5, 1002)) << "a one-shot fires once";
  });
}

TEST(Executive, ADeletedTimerGoesBackToThePoolAndTheTickCounterCanBeSet) {
  with_executive([] {
    start_task("TMR", [](mxp_word) {
      std::vector<mxp_timer*> timers(150);
      // This takes the whole pool of 150, so the one deleted below is the only one free and the
      // next request must get that same block.
      for (mxp_timer*& timer : timers) ASSERT_EQ(XtmrCreate(1, nullptr, 0, &timer), 0);
      EXPECT_EQ(XtmrDelete(timers[40]), 0);
      mxp_timer* again = nullptr;
      seen.push_back(static_cast<unsigned>(XtmrCreate(1, nullptr, 0, &again)));
      seen.push_back(again == timers[40] ? 1 : 0);
    });
    EXPECT_THAT(seen, ElementsAre(0, 1));
    // Had the deleted timer not come back, the request would have been a fatal error and the task
    // would be suspended.
    EXPECT_FALSE(port::taskIsSuspended(port::taskNameToId("tMVX_TMR")));

    // The counter goes on from the value that was set: three ticks later it reads 123459.
    EXPECT_EQ(XsetTicks(123456), 0);
    std::uint32_t ticks = 0;
    EXPECT_EQ(XgetTicks(&ticks), 0);
    EXPECT_EQ(ticks, 123456U);
    port::taskDelay(3);
    EXPECT_EQ(XgetTicks(&ticks), 0);
    EXPECT_EQ(ticks, 123459U);
  });
}

TEST(Partition, SegmentsAndPartitionsAreFoundByTheFirstFourCharactersOfTheirNames) {
  with_executive([] {
    alignas(8) static std::array<std::uint8_t, 512> region;
    alignas(8) static std::array<std::uint8_t, 512> other_region;
    mxp_seg* segment = nullptr;
    ASSERT_EQ(XsegCreate("SEGMENT", region, &segment), 0);
    mxp_seg* other = nullptr;
    ASSERT_EQ(XsegCreate("OTHER", other_region, &other), 0);
    // The name agrees with "SEGMENT" in its first four characters and is refused. `other` must
    // keep its old value, because the test goes on using it as the second segment.
    EXPECT_EQ(XsegCreate("SEGM", other_region, &other), 3);
    mxp_seg* found_segment = nullptr;
    EXPECT_EQ(XsegIdentify("SEGMXX", &found_segment), 0);
    EXPECT_EQ(found_segment, segment);
    EXPECT_EQ(XsegIdentify("OTHE", &found_segment), 0);
    EXPECT_EQ(found_segment, other);
    EXPECT_EQ(XsegIdentify("NONE", &found_segment), 1);
    // A search that fails clears the result, so the segment found before does not linger in it.
    EXPECT_EQ(found_segment, nullptr);

    mxp_name name;
    EXPECT_EQ(XseggetName(segment, &name), 0);
    EXPECT_EQ(std::string_view(name.c_str()), "SEGM");
    EXPECT_EQ(XseggetName(segment, nullptr), 30);
    // The address is that of the region's memory and not of a segment's block. Such a pointer,
    // like a null one, must be answered with 21.
    const auto* const not_a_segment = reinterpret_cast<const mxp_seg*>(region.data());
    EXPECT_EQ(XseggetName(not_a_segment, &name), 21);
    EXPECT_EQ(XseggetName(nullptr, &name), 21);

    mxp_part* first = nullptr;
    mxp_part* second = nullptr;
    mxp_part* elsewhere = nullptr;
    ASSERT_EQ(XpCreate("FIRST", 1, 8, segment, false, nullptr, &first), 0);
    ASSERT_EQ(XpCreate("SECOND", 1, 8, segment, false, nullptr, &second), 0);
    // A partition's name has to be looked up within a segment: this one has the same name as
    // `first`, and the two are told apart by the segment given.
    ASSERT_EQ(XpCreate("FIRST", 1, 8, other, false, nullptr, &elsewhere), 0);
    mxp_part* found = nullptr;
    EXPECT_EQ(XpIdentify("FIRST", segment, &found), 0);
    EXPECT_EQ(found, first) << "the older of the segment's two";
    EXPECT_EQ(XpIdentify("SECO", segment, &found), 0);
    EXPECT_EQ(found, second);
    EXPECT_EQ(XpIdentify("FIRS", other, &found), 0);
    EXPECT_EQ(found, elsewhere);
    EXPECT_EQ(XpIdentify("THIRD", segment, &found), 1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(XpIdentify("FIRST", not_a_segment, &found), 21);

    EXPECT_EQ(XpgetName(segment, first, &name), 0);
    EXPECT_EQ(std::string_view(name.c_str()), "FIRS");
    EXPECT_EQ(XpgetName(segment, second, &name), 0);
    EXPECT_EQ(std::string_view(name.c_str()), "SECO");
    // The partition exists, but in the other segment, which is a different answer (24) from a bad
    // segment (21).
    EXPECT_EQ(XpgetName(segment, elsewhere, &name), 24);
    EXPECT_EQ(XpgetName(segment, first, nullptr), 30);
    EXPECT_EQ(XpgetName(not_a_segment, first, &name), 21);
    EXPECT_EQ(XpgetName(other, elsewhere, &name), 0);

    // The trace log has taken one of the sixteen segment blocks.
    for (int count = 3; count < 16; ++count) {
      // With the trace log's segment and the two above, these 13 make 16. They may share one
      // region, as XsegCreate does not mind that its memory is already in use, but each needs a
      // name of its own.
      ASSERT_EQ(XsegCreate("S" + std::to_string(count), other_region, &other), 0) << count;
    }
    EXPECT_EQ(XsegCreate("LAST", other_region, &other), 20);
  });
}

// The fixture collects what the console prints, for tests that compare the text. It registers
// itself for the host's events and withdraws before it goes. Bodies run by with_executive cannot
// reach `printed`, so those tests read it after the body has returned.
class ExecutiveConsole : public testing::Test, host::Events {
 protected:
  ExecutiveConsole() { host::report_events_to(this); }
  ~ExecutiveConsole() override { host::report_events_to(nullptr); }
  std::string printed;

 private:
  void console(std::string_view text) override { printed += text; }
};

// Bits that do not satisfy a wait neither end it nor stretch its time-out. The task runs at the
// priority that it was created with, on the operating system's scale too.
TEST_F(ExecutiveConsole, OtherBitsLeaveAWaitToItsTimeOutAndATaskHasItsOwnPriority) {
  // The task's function and the body cannot capture, so the measured time is handed over in a
  // static.
  static std::uint32_t waited = 0;
  with_executive([] {
    mxp_tcb* const task = start_task("WAIT", [](mxp_word) {
      const std::uint32_t from = port::tickGet();
      note_wait(0x1, MXP_WAIT_ANY, 10);
      waited = port::tickGet() - from;
      port::taskDelay(port::WAIT_FOREVER);
    });
    port::taskDelay(5);
    // At tick 5 of the wait this posts a bit that it does not ask for. If the wait then began its
    // 10 ticks afresh, it would last 15.
    XevPost(task, 0x2);
    port::taskDelay(20);
    // The operating system's own task list is printed while the task still exists; the pattern
    // below looks for the priority 50 in its row.
    tests::call_numbers("i");
    XtDelete(task);
  });
  EXPECT_THAT(seen, ElementsAre(1002));
  EXPECT_EQ(waited, 10U);
  EXPECT_THAT(printed, ContainsRegex("\ntMVX_WAIT +[0-9a-f]+ +50 "));
}

TEST_F(ExecutiveConsole, AFatalErrorSuspendsATaskButRestartsTheShell) {
  with_executive([] {
    const auto misuse = [](mxp_word) {
      seen.push_back(static_cast<unsigned>(seen.size()));
      // To delete itself by null is a fatal error for a task that the executive did not make. The
      // third run skips it and ends normally, so the shell is not restarted without end.
      if (seen.size() < 3) XtDelete(nullptr);
    };
    const port::TaskId shell = port::taskSpawn("tShell", 50, 8192, misuse);
    port::taskDelay(5);
    EXPECT_THAT(seen, ElementsAre(0, 1, 2)) << "started again after each of two errors";
    port::taskDelete(shell);

    seen.clear();
    // The function is the same as the shell's and only the task's name differs, so the name
    // decides between a restart and a suspension.
    const port::TaskId plain = port::taskSpawn("tPlain", 50, 8192, misuse);
    port::taskDelay(5);
    EXPECT_THAT(seen, ElementsAre(0));
    EXPECT_TRUE(port::taskIsSuspended(plain));
    port::taskDelete(plain);
  });
  EXPECT_THAT(printed,
              ContainsRegex("FATAL ERROR - shell task \\(msg=XtDelete\\(NULL\\) called for "
                            "non-mxp task, FILE=[^ ]*tasks.cpp LINE=[0-9]+\\)\n"));
  EXPECT_THAT(printed,
              ContainsRegex("FATAL ERROR - TASK SUSPENDING \\(msg=XtDelete\\(NULL\\) "
                            "called for non-mxp task, FILE=[^ ]*tasks.cpp LINE=[0-9]+\\)\n"));
}

TEST_F(ExecutiveConsole, TheEnvironmentCheckShowsEachTaskAndWhetherItsSpareWordPointsBack) {
  tests::in_task([&] {
    mvxCreate();
    mxp_tcb* const task =
        start_task("TONEQ", [](mxp_word) { port::taskDelay(port::WAIT_FOREVER); });
    // Only the routine's own output may remain, since the pattern below has to match the whole
    // text.
    printed.clear();
    tests::call_routine("mvxCheckEnv", {});
    const std::string hex = "[0-9A-F]{8}";
    const std::string line = "name=(XSPY|TONE) MXP_TaskId=" + hex + "  VxWorksId=" + hex +
                             "  VxWorksTCB=" + hex + "  spareX=" + hex + "  OK\n";
    // Exactly two lines are expected, in either order: the trace log's task and the one made here.
    EXPECT_THAT(printed, MatchesRegex(line + line));
    // The block is the spare word, and the operating system's id is also its control block.
    std::istringstream lines(printed);
    for (std::string shown; std::getline(lines, shown);) {
      std::array<char, 9> block{}, id{}, control{}, spare{};
      // The name is skipped and not counted, so a line that is read completely gives 4. Blanks in
      // the format match any run of blanks, which covers the double spaces.
      ASSERT_EQ(std::sscanf(shown.c_str(),
                            "name=%*4s MXP_TaskId=%8s VxWorksId=%8s VxWorksTCB=%8s spareX=%8s",
                            block.data(), id.data(), control.data(), spare.data()),
                4);
      EXPECT_EQ(std::string(block.data()), spare.data());
      EXPECT_EQ(std::string(id.data()), control.data());
    }
    const auto hex8 = [](std::uintptr_t value) {
      std::array<char, 9> text{};
      std::snprintf(text.data(), text.size(), "%08X", static_cast<unsigned>(value));
      return std::string(text.data());
    };
    EXPECT_THAT(printed,
                HasSubstr("name=TONE MXP_TaskId=" + hex8(reinterpret_cast<std::uintptr_t>(task)) +
                          "  VxWorksId=" +
                          hex8(static_cast<std::uintptr_t>(port::taskNameToId("tMVX_TONE")))));

    // The spare word no longer points at the task's block. The check must report that for this
    // task and still find the other in order.
    port::taskSpareSet(port::taskNameToId("tMVX_TONE"), 0x1234);
    printed.clear();
    tests::call_routine("mvxCheckEnv", {});
    EXPECT_THAT(printed,
                ContainsRegex("name=TONE MXP_TaskId=[0-9A-F]{8}  .*spareX=00001234  ERROR\n"));
    EXPECT_THAT(printed, ContainsRegex("name=XSPY .*  OK\n"));
    // The executive recognises a task by this word, so it is put back before the environment is
    // left.
    port::taskSpareSet(port::taskNameToId("tMVX_TONE"), reinterpret_cast<std::uintptr_t>(task));
  });
}

TEST(Executive, ACriticalSectionHoldsOffOtherTasksUntilItEnds) {
  with_executive([] {
    int key = 0;
    X_beginCriticalSection(&key);
    // At priority 50 this task would otherwise run at once, inside taskSpawn.
    port::taskSpawn("tUrgent", 50, 8192, [](std::uintptr_t) { seen.push_back(1); });
    EXPECT_TRUE(seen.empty());
    // The task runs as soon as the section ends, before the next line, so no delay is needed.
    X_endCriticalSection(key);
    EXPECT_THAT(seen, ElementsAre(1));
  });
}

TEST(Executive, TheEnvironmentRunsTheClockAt500TicksASecondAndRefusesSortedQueuesAndSemaphores) {
  seen.clear();
  tests::in_task([] {
    // A rate other than 500 is set first, so that the change made by mvxCreate shows.
    port::sysClkRateSet(100);
    EXPECT_EQ(mvxCreate(), 1);
    EXPECT_EQ(port::sysClkRateGet(), 500);

    // The first four numbers are those at which the other tests find the pools of tasks, queues,
    // timers and segments used up. Each round adds one of the two kinds that are refused.
    for (const mxp_env_attr limits :
         {mxp_env_attr{30, 70, 150, 16, 1, 0}, mxp_env_attr{30, 70, 150, 16, 0, 1}}) {
      // The spawned task's function cannot capture, so it reads the limits from here.
      static mxp_env_attr asked;
      asked = limits;
      const port::TaskId task = port::taskSpawn("tEnv", 50, 8192, [](std::uintptr_t) {
        mvxCreateEnv(asked);
        // Only an environment that was accepted would get this far; a refusal is a fatal error
        // that suspends the task in the call before.
        seen.push_back(1);
      });
      EXPECT_TRUE(port::taskIsSuspended(task)) << limits.sorted_queues << limits.semaphores;
      port::taskDelete(task);
    }
    EXPECT_TRUE(seen.empty());
  });
}

TEST(Executive, SuspendingTheEnvironmentStopsEveryTaskAndTheCallerLast) {
  with_executive([] {
    const auto count = [](mxp_word) {
      for (;;) {
        seen.push_back(1);
        port::taskDelay(1);
      }
    };
    start_task("ONE", count);
    start_task("TWO", count);
    const auto suspended = [](const char* name) {
      return port::taskIsSuspended(port::taskNameToId(name));
    };
    // The caller is a plain task and goes on running; what is stopped are the executive's tasks,
    // the trace log's included.
    mvxSuspendEnv();
    EXPECT_TRUE(suspended("tMVX_ONE") && suspended("tMVX_TWO") && suspended("tMVX_XSPY"));
    // What the tasks noted before they were stopped is dropped, so that anything found after the
    // delay was noted while they should have stood still.
    seen.clear();
    port::taskDelay(5);
    EXPECT_TRUE(seen.empty());
    mvxResumeEnv();
    EXPECT_FALSE(suspended("tMVX_ONE") || suspended("tMVX_TWO"));
    port::taskDelay(5);
    // Two tasks that each note one entry a tick give at least 10 in 5 ticks.
    EXPECT_GE(seen.size(), 10U);

    // This time the caller is one of the executive's tasks. If it suspended itself before the
    // others, they would still be running.
    start_task("STOP", [](mxp_word) { mvxSuspendEnv(); });
    EXPECT_TRUE(suspended("tMVX_ONE") && suspended("tMVX_TWO") && suspended("tMVX_STOP"));
    mvxResumeEnv();
    EXPECT_FALSE(suspended("tMVX_ONE") || suspended("tMVX_STOP"));
  });
}

TEST(Executive, ATaskOrQueueThatTheSystemRefusesGivesItsBlockBack) {
  with_executive([] {
    const auto rest = [](mxp_word) { XtSleep(nullptr, port::WAIT_FOREVER); };
    // An error from the operating system is passed on as 1000 plus its number, which keeps it
    // apart from the executive's own small codes.
    constexpr int kInvalid = 1000 + static_cast<int>(port::Errno::invalid);
    // Beyond the least urgent priority.
    mvxSetAppPriorityBase(250);
    const std::size_t semaphores = host::semaphore_count();
    EXPECT_EQ(XtCreate({"LOW", 9, 4096}, rest, 0, nullptr), kInvalid);
    EXPECT_EQ(port::taskNameToId("tMVX_LOW"), port::TaskId::none);
    // A creation that fails must also release what it had already made for the task.
    EXPECT_EQ(host::semaphore_count(), semaphores) << "the task's wake-up semaphore";
    // The base is added: 95 becomes less urgent than the test's own 100.
    mvxSetAppPriorityBase(10);
    mxp_tcb* later = nullptr;
    const auto note_and_rest = [](mxp_word) {
      seen.push_back(1);
      XtSleep(nullptr, port::WAIT_FOREVER);
    };
    ASSERT_EQ(XtCreate({"LATE", 95, 4096}, note_and_rest, 0, &later), 0);
    // 95 + 10 is 105, less urgent than the test, so the task has not run yet. It does so once the
    // test waits for a tick.
    EXPECT_TRUE(seen.empty());
    port::taskDelay(1);
    EXPECT_THAT(seen, ElementsAre(1));
    EXPECT_EQ(XtDelete(later), 0);
    // The base outlasts the tasks created with it, so it is set back for those that follow.
    mvxSetAppPriorityBase(0);
    mxp_queue* queue = nullptr;
    EXPECT_EQ(XqCreate({"NONE", 0}, &queue), kInvalid) << "a queue of no messages";

    // The trace log has one task and one queue.
    for (int count = 1; count < 30; ++count) {
      ASSERT_EQ(XtCreate({"T", 9, 4096}, rest, 0, nullptr), 0) << count;
    }
    // All 29 tasks could still be made after the refused one, and below all 69 queues. A block
    // lost in a failed creation would have ended the loop one short.
    EXPECT_EQ(XtCreate({"T", 9, 4096}, rest, 0, nullptr), 4);
    for (int count = 1; count < 70; ++count) ASSERT_EQ(XqCreate({"Q", 1}, &queue), 0) << count;
    EXPECT_EQ(XqCreate({"Q", 1}, &queue), 7);
  });
}

TEST_F(ExecutiveConsole, ThePlainWrappersAnswerOneOrZeroAndPrintWhatFailed) {
  with_executive([] {
    mxp_queue* const queue = mvx_create_queue("Q", nullptr, 1, 0);
    mxp_timer* const timer = mvx_create_timer(0, 5, &queue);
    EXPECT_EQ(mvx_start_timer(timer, 20, 0), 1);
    // The wrapper answers 1 only if it stopped a running timer. For an idle or an expired one it
    // answers 0 and prints a line.
    EXPECT_EQ(mvx_stop_timer(timer), 1) << "it was running";
    EXPECT_EQ(mvx_stop_timer(timer), 0) << "it was idle";
    EXPECT_EQ(mvx_start_timer(timer, 20, 0), 1);
    const std::uint32_t start = port::tickGet();
    mxp_word word = 0;
    EXPECT_EQ(XqWait(queue, 50, &word), 0);
    // The wrappers count in milliseconds: 20 of them are 10 ticks at 500 a second, and the sleep
    // of 10 below takes 5.
    seen.push_back(port::tickGet() - start);
    EXPECT_EQ(mvx_stop_timer(timer), 0) << "it had expired";

    mvx_send_queuemsg(queue, 1);
    // The queue has room for one word, so this second one is refused. Nothing is returned here;
    // the failure shows only in the printed line.
    mvx_send_queuemsg(queue, 2);
    EXPECT_EQ(mvx_delete_queue(queue), 1);
    EXPECT_EQ(mvx_delete_queue(queue), 0);
    EXPECT_EQ(mvx_create_queue("NONE", nullptr, 0, 0), nullptr);

    mxp_tcb* const task = start_task("T", [](mxp_word) {
      const std::uint32_t before = port::tickGet();
      EXPECT_EQ(mvx_sleep(nullptr, 10), 1);
      seen.push_back(port::tickGet() - before);
      XtSleep(nullptr, port::WAIT_FOREVER);
    });
    port::taskDelay(10);
    EXPECT_EQ(mvx_delete_task(task), 1);
    // Unlike the second deletion of a queue, this one prints nothing: the pattern at the end of
    // the test covers the whole output and has no line for it.
    EXPECT_EQ(mvx_delete_task(task), 0);
    EXPECT_THAT(seen, ElementsAre(10, 5));
  });
  EXPECT_THAT(printed, ContainsRegex("^timer_abort\\(\\) Failed: [^\n]*\n"
                                     "timer_abort\\(\\) Failed: [^\n]*\n"
                                     "XqPost Error! \\(rc = 9\\)\n"
                                     "mvx_delete_queue\\(\\) Failed: [^\n]*\n"
                                     "mvx_create_queue\\(\\) Failed: [^\n]*\n$"));
}

TEST(Executive, TheShellStartsAndAbortsATimerByItsPlaceAmongThoseThatExist) {
  with_executive([] {
    mxp_queue* const queue = mvx_create_queue("Q", nullptr, 4, 0);
    mvx_create_timer(0, 1, &queue);
    mxp_timer* const second = mvx_create_timer(0, 2, &queue);
    // Places count from 1 in the order of creation, so 2 is the second timer. It is started for
    // one second, without a reload.
    EXPECT_EQ(tests::call_number("apptimer_start", {{2}, {1}, {0}}), 0);
    mxp_timer_state state{};
    XtmrInquiry(second, &state);
    EXPECT_EQ(state, mxp_timer_state::running);
    mxp_word word = 0;
    // One tick before the second is up there is still nothing; the next tick brings the word 2,
    // which only the second timer posts.
    EXPECT_EQ(XqWait(queue, 499, &word), 2) << "one second is 500 ticks";
    EXPECT_EQ(XqWait(queue, 1, &word), 0);
    EXPECT_EQ(word, 2U);
    EXPECT_EQ(tests::call_number("apptimer_start", {{2}, {1}, {0}}), 0);
    EXPECT_EQ(tests::call_number("apptimer_abort", {{2}}), 0);
    // The first timer was not started at all, and gets the same 28 as a place that has no timer.
    EXPECT_EQ(tests::call_number("apptimer_abort", {{1}}), 28);
    EXPECT_EQ(tests::call_number("apptimer_abort", {{3}}), 28) << "no third timer";
  });
}

TEST(Executive, ADeletedQueueGoesBackToThePool) {
  with_executive([] {
    mxp_queue* queue = nullptr;
    for (int count = 1; count < 70; ++count) ASSERT_EQ(XqCreate({"Q", 1}, &queue), 0);
    EXPECT_EQ(XqDelete(queue), 0);
    // The deletion made room for exactly one queue, so this creation succeeds and the next is
    // refused again.
    EXPECT_EQ(XqCreate({"Q", 1}, &queue), 0);
    EXPECT_EQ(XqCreate({"Q", 1}, &queue), 7);
  });
}

// The misusing tasks below cannot capture, so the task that they aim at is kept here.
mxp_tcb* other_task;

TEST(Executive, ATaskLocksOutOthersUntilItUnlocksAndMayLockOrSleepOnlyForItself) {
  with_executive([] {
    other_task = start_task("LOCK", [](mxp_word) {
      XtLock(nullptr);
      // Although far more urgent, this task has to wait for the unlock. It then runs at once,
      // before the locking task goes on, which gives the order 1, 2, 3.
      port::taskSpawn("tUrgent", 10, 8192, [](std::uintptr_t) { seen.push_back(2); });
      seen.push_back(1);
      XtUnlock(nullptr);
      seen.push_back(3);
      XtSleep(nullptr, port::WAIT_FOREVER);
    });
    EXPECT_THAT(seen, ElementsAre(1, 2, 3));

    const port::TaskEntry misuses[] = {
        [](mxp_word) { XtSleep(other_task, 1); },
        [](mxp_word) { XtLock(other_task); },
        [](mxp_word) { XtUnlock(other_task); },
    };
    for (const port::TaskEntry misuse : misuses) {
      // Each misuse names a task other than its caller, which is a fatal error, so the caller is
      // found suspended. It is deleted before the next takes the same name.
      mxp_tcb* const task = start_task("BAD", misuse);
      EXPECT_TRUE(port::taskIsSuspended(port::taskNameToId("tMVX_BAD")));
      XtDelete(task);
    }
  });
}

TEST(Partition, AnOwnedPartitionBelongsToTheGivenTaskOrElseToItsCreator) {
  with_executive([] {
    alignas(8) static std::array<std::uint8_t, 1024> region;
    static mxp_seg* segment = nullptr;
    ASSERT_EQ(XsegCreate("SEG", region, &segment), 0);
    // Each task takes a buffer of the partition of that name once it is woken.
    const auto take_from = [](mxp_word name) {
      // The task sleeps until it is resumed, so the partition with its name may be created after
      // the task.
      XtSleep(nullptr, port::WAIT_FOREVER);
      mxp_part* found = nullptr;
      XpIdentify(reinterpret_cast<const char*>(name), segment, &found);
      void* taken = nullptr;
      seen.push_back(static_cast<unsigned>(XpBalloc(found, &taken)));
      XtSleep(nullptr, port::WAIT_FOREVER);
    };
    // The names are static because other tasks read them through a pointer passed as a plain word.
    static const char kMine[] = "MINE";
    static const char kGiven[] = "GIVE";
    mxp_tcb* const maker = mvx_create_task(
        "MAKE",
        [](mxp_word) {
          mxp_part* made = nullptr;
          // The partition is owned but no owner is named, so it belongs to the task that makes
          // this call.
          XpCreate(kMine, 2, 8, segment, true, nullptr, &made);
          XtSleep(nullptr, port::WAIT_FOREVER);
          void* taken = nullptr;
          seen.push_back(static_cast<unsigned>(XpBalloc(made, &taken)));
          XtSleep(nullptr, port::WAIT_FOREVER);
        },
        0, 50, 4096);
    mxp_tcb* const owner =
        mvx_create_task("OWN", take_from, reinterpret_cast<mxp_word>(kGiven), 50, 4096);
    mxp_part* part = nullptr;
    // The maker is more urgent than the test and has already created its partition by now.
    ASSERT_EQ(XpIdentify(kMine, segment, &part), 0);
    void* buffer = nullptr;
    EXPECT_EQ(XpBalloc(part, &buffer), 19) << "the test's own task is not its creator";
    // The owner has to exist before it can be named here, and it stays asleep until the partition
    // is ready.
    ASSERT_EQ(XpCreate(kGiven, 2, 8, segment, true, owner, &part), 0);
    EXPECT_EQ(XpBalloc(part, &buffer), 19);
    // Each of the two now takes a buffer from its own partition, which was refused to the test
    // with 19.
    XtResume(maker);
    XtResume(owner);
    EXPECT_THAT(seen, ElementsAre(0, 0));
    // A task is given, but the partition is not marked as owned, so anyone may take from it.
    ASSERT_EQ(XpCreate("ANY", 2, 1, segment, false, owner, &part), 0);
    std::uint32_t count = 0;
    EXPECT_EQ(XpInquiry(part, &count), 0);
    // The count is that of the free buffers: it falls to 1 when one is taken and is 2 again after
    // the free.
    EXPECT_EQ(count, 2U);
    EXPECT_EQ(XpSizeInquiry(part, &count), 0);
    // The requested size of 1 was rounded up to 8.
    EXPECT_EQ(count, 8U);
    EXPECT_EQ(XpBalloc(part, &buffer), 0) << "not owned";
    XpInquiry(part, &count);
    EXPECT_EQ(count, 1U);
    XpBfree(part, buffer);
    XpInquiry(part, &count);
    EXPECT_EQ(count, 2U);
  });
}

}  // namespace
}  // namespace orv
