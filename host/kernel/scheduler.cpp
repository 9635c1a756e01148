// The processor: who has it, how time passes on it, and its interrupt lines.
//
// The host's own stack is the hub. It fires the alarms, picks a context and resumes it; a context
// yields when it waits, when it must give way, or when the time it spends reaches the next alarm.
#include "host/kernel/scheduler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "port/interrupt.h"

namespace host {
namespace {

// run_until loops on the hub: it fires due alarms, asks dispatch for a context, then either lets
// time that the context owes go by or executes it until it yields. Interrupt work goes before
// tasks, and tasks are taken from ready by priority. horizon is the nearer of the next alarm and
// the run limit, and spend moves the clock below it without a switch. After a change to who should
// run, reschedule yields if the caller must give way.
constexpr std::size_t kInterruptStack = 16 * 1024;
constexpr std::size_t kRootStack = 32 * 1024;

constexpr std::uint64_t bit(int line) {
  return std::uint64_t{1} << static_cast<unsigned>(line);
}

Time clock_now{};
Time started_at{};
Time run_limit{};
// Up to here a context may spend time without asking the hub.
Time horizon{};

std::array<port::InterruptHandler, kClockLine + 1> handlers{};
std::uint64_t lines_pending = 0;
std::uint64_t lines_enabled = bit(kClockLine);
Context* interrupt_level = nullptr;
// Stays set while a handler has yielded to let time pass, so dispatch returns to it before any
// task.
bool in_interrupt = false;

std::vector<Task*> ready;   // Most urgent first. A task keeps its place while it runs.
Task* holder = nullptr;     // The task that has the processor, perhaps under an interrupt.
Context* active = nullptr;  // Whose stack we are on; null on the hub.
std::unique_ptr<Task> discarded;
bool rewind_active = false;
port::Errno hub_error = port::Errno::none;

bool interrupt_due() {
  return (lines_pending & lines_enabled) != 0 && (holder == nullptr || !holder->interrupts_locked);
}

// A lock keeps the processor only while its task is the holder. A task that waits leaves the line
// and stops being the holder, so others run meanwhile.
Task* next_task() {
  if (holder != nullptr && (holder->interrupts_locked || holder->preemption_locks > 0)) {
    return holder;
  }
  return ready.empty() ? nullptr : ready.front();
}

void serve_interrupts() {
  for (;;) {
    while (const std::uint64_t due = lines_pending & lines_enabled) {
      const int line = std::countr_zero(due);
      lines_pending &= ~bit(line);
      if (const auto handler = handlers[static_cast<std::size_t>(line)]) handler();
    }
    // Must come before the yield, or dispatch would keep choosing this context.
    in_interrupt = false;
    interrupt_level->fiber.yield();
  }
}

Context* dispatch() {
  in_interrupt = in_interrupt || interrupt_due();
  if (in_interrupt) return interrupt_level;
  holder = next_task();
  return holder;
}

void execute(Context& context) {
  active = &context;
  context.fiber.resume();
  active = nullptr;
  // resume stores the fiber's new context as it returns, so a rewind done on the fiber itself
  // would be overwritten. It must also come before the reset, which may destroy this context.
  if (std::exchange(rewind_active, false)) context.fiber.rewind();
  discarded.reset();
}

void leave_line(Task& task) {
  std::erase(ready, &task);
  if (holder == &task) holder = nullptr;
}

bool is_device_line(int line) {
  return line >= 0 && line < kDeviceLines;
}

}  // namespace

// The alarms that are set, earliest first.
class Agenda {
 public:
  // Alarms for the same time fire in the order in which they were set.
  static void insert(Alarm& alarm) {
    Alarm** link = &first_;
    while (*link != nullptr && (*link)->when_ <= alarm.when_) link = &(*link)->next_;
    alarm.next_ = std::exchange(*link, &alarm);
  }

  // The alarm must be in the list, or the search runs off its end; cancel makes sure by testing
  // set_.
  static void remove(Alarm& alarm) {
    Alarm** link = &first_;
    while (*link != &alarm) link = &(*link)->next_;
    *link = alarm.next_;
  }

  static void clear() {
    while (first_ != nullptr) first_->cancel();
  }

  static Time earliest() { return first_ != nullptr ? first_->when_ : Time::max(); }

  static void fire_due() {
    while (earliest() <= clock_now) {
      Alarm& alarm = *first_;
      // Taken out first, so that the action may set the same alarm again.
      alarm.cancel();
      alarm.action_();
    }
  }

 private:
  static inline Alarm* first_ = nullptr;
};

void Alarm::set_at(Time when) {
  cancel();
  when_ = when;
  set_ = true;
  Agenda::insert(*this);
  // Keeps a context that is already running from spending time past the new alarm.
  horizon = std::min(horizon, when);
}

void Alarm::cancel() {
  if (std::exchange(set_, false)) Agenda::remove(*this);
}

Time now() {
  return clock_now;
}

Time uptime() {
  return clock_now - started_at;
}

void spend(Time duration) {
  if (active == nullptr) return;
  // Reaching the horizon exactly also yields. At 7 with the horizon at 10, spending 3 goes to the
  // hub, which fires the alarm at 10 before the context continues.
  if (clock_now + duration < horizon) {
    clock_now += duration;
    return;
  }
  active->owed = duration;
  active->fiber.yield();
}

void raise_interrupt(int line) {
  lines_pending |= bit(line);
  // Makes the next spend yield, however short, so that the hub sees the interrupt.
  horizon = clock_now;
}

void power_on(Time start, void (*hardware_init)(), void (*root_task)()) {
  static struct {
    void (*first)();
    void (*second)();
  } stages;
  // Static, because the root task reads them after power_on has returned, and a lambda used as a
  // plain function cannot capture.
  stages = {hardware_init, root_task};
  clock_now = started_at = start;
  handlers[kClockLine] = Timeout::announce;
  interrupt_level = new Context(kInterruptStack, serve_interrupts);
  port::taskSpawn("tRootTask", 0, kRootStack, [] {
    const int key = port::intLock();
    stages.first();
    port::intUnlock(key);
    stages.second();
  });
}

std::vector<void (*)()>& clear_at_power_off_list() {
  static auto* const list = new std::vector<void (*)()>;
  return *list;
}

void clear_at_power_off(void (*clear)()) {
  clear_at_power_off_list().push_back(clear);
}

void power_off() {
  if (active != nullptr) panic("the power was cut from inside the processor");
  static auto* const dropped_levels = new std::vector<std::unique_ptr<Context>>;
  if (interrupt_level != nullptr) dropped_levels->emplace_back(interrupt_level);
  interrupt_level = nullptr;
  tasks().drop_all();
  // These are bare pointers to the tasks just dropped.
  ready.clear();
  holder = nullptr;
  discarded.reset();
  rewind_active = false;
  hub_error = port::Errno::none;
  in_interrupt = false;
  handlers = {};
  lines_pending = 0;
  lines_enabled = bit(kClockLine);
  power_off_queues();
  power_off_semaphores();
  power_off_timers();
  power_off_clock();
  power_off_console();
  power_off_log();
  power_off_shell();
  // The list is not emptied, so a function registered once runs at each power cut.
  for (const auto clear : clear_at_power_off_list()) clear();
  Agenda::clear();
  clock_now = started_at = run_limit = horizon = Time{};
}

void run_until(Time limit) {
  run_limit = limit;
  // Alarms are fired before the limit is tested, so those due exactly at the limit still go off.
  for (Agenda::fire_due(); clock_now < run_limit; Agenda::fire_due()) {
    horizon = std::min(Agenda::earliest(), run_limit);
    Context* const context = dispatch();
    if (context == nullptr) {
      clock_now = horizon;
    } else if (context->owed > Time::zero()) {
      // With 5 owed and the horizon 2 away, 2 pass now. The other 3 wait until the alarms have
      // fired and this context is chosen again.
      const Time slice = std::min(context->owed, horizon - clock_now);
      context->owed -= slice;
      clock_now += slice;
    } else {
      execute(*context);
    }
  }
}

void shorten_run(Time limit) {
  run_limit = std::min(run_limit, limit);
  horizon = std::min(horizon, limit);
}

Time next_activity() {
  const bool busy = in_interrupt || interrupt_due() || !ready.empty();
  return busy ? clock_now : std::max(clock_now, Agenda::earliest());
}

Task::Task(std::size_t stack_bytes, void (*body)())
    : Context(stack_bytes, body),
      timeout([this] { end_wait(*this, WaitQueue::Outcome::timed_out); }) {}

Task* running_task() {
  // A context other than the interrupt level is a task, so the cast holds; on the hub the result
  // is null.
  return active != interrupt_level ? static_cast<Task*>(active) : nullptr;
}

Task& waiting_caller() {
  Task* const task = running_task();
  if (task == nullptr) panic("a call that may wait was made at interrupt level");
  return *task;
}

void requeue(Task& task) {
  if (!task.is_ready()) return leave_line(task);
  std::erase(ready, &task);
  // Lower numbers are more urgent, and equals queue behind each other: a new 3 among 1, 3, 3, 5
  // goes just before the 5.
  ready.insert(std::ranges::upper_bound(ready, task.priority, {}, &Task::priority), &task);
}

void begin_wait(Task& task, port::Ticks timeout) {
  task.waiting = true;
  if (timeout != port::WAIT_FOREVER) task.timeout.start(timeout);
  requeue(task);
}

void end_wait(Task& task, WaitQueue::Outcome outcome) {
  if (task.queue != nullptr) task.queue->remove(task);
  // Otherwise the old timeout could cut short a later wait.
  task.timeout.cancel();
  task.waiting = false;
  task.outcome = outcome;
  requeue(task);
}

void reschedule() {
  Task* const task = running_task();
  if (task != nullptr && (holder != task || next_task() != task || interrupt_due())) {
    task->fiber.yield();
  }
}

void discard(std::unique_ptr<Task> task) {
  leave_line(*task);
  if (task.get() != active) return;
  // A task cannot free the stack it stands on. It is parked here, and execute destroys it after
  // the yield, which does not return.
  discarded = std::move(task);
  active->fiber.yield();
}

void rewind(Task& task) {
  if (holder == &task) holder = nullptr;
  if (&task != active) return task.fiber.rewind();
  rewind_active = true;
  task.fiber.yield();
}

}  // namespace host

namespace port {

using namespace host;

Errno errnoGet() {
  return active != nullptr ? active->error : hub_error;
}

void errnoSet(Errno error) {
  (active != nullptr ? active->error : hub_error) = error;
}

int intConnect(int line, InterruptHandler handler) {
  if (!is_device_line(line)) return fail(Errno::invalid);
  handlers[static_cast<std::size_t>(line)] = handler;
  return OK;
}

int intEnable(int line) {
  if (!is_device_line(line)) return fail(Errno::invalid);
  lines_enabled |= bit(line);
  // An interrupt raised while the line was disabled is still pending, and is served here unless
  // interrupts are locked.
  reschedule();
  return OK;
}

int intDisable(int line) {
  if (!is_device_line(line)) return fail(Errno::invalid);
  lines_enabled &= ~bit(line);
  return OK;
}

bool intContext() {
  return active != nullptr && active == interrupt_level;
}

int intLock() {
  // Locks nest through the key: an inner lock returns 1, and unlocking with 1 does nothing, so
  // only the outermost unlock lets interrupts in.
  return active != nullptr && std::exchange(active->interrupts_locked, true) ? 1 : 0;
}

void intUnlock(int key) {
  if (active == nullptr || key != 0) return;
  active->interrupts_locked = false;
  reschedule();
}

}  // namespace port
