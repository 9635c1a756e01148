// The task "tNetTask", and what lwIP needs from a system to run in it on the simulated clock.
#include "host/net/net_task.h"

#include <lwip/etharp.h>
#include <lwip/init.h>
#include <lwip/ip4_frag.h>
#include <lwip/ip6_frag.h>
#include <lwip/mld6.h>
#include <lwip/nd6.h>
#include <lwip/tcpip.h>
#include <lwip/timeouts.h>

#include <cstdlib>
#include <deque>

#include "host/kernel/simulation.h"
#include "host/kernel/wait_queue.h"
#include "host/net/drivers/end_device.h"
#include "port/network.h"
#include "port/random.h"
#include "port/task.h"

namespace host::net {
namespace {

using std::chrono::milliseconds;

constexpr int kPriority = 50;
constexpr std::size_t kStackBytes = 10000;
constexpr u32_t kHousekeepingMs = 1000;

struct NetTask {
  std::deque<std::function<void()>> jobs;
  WaitQueue idle;
  Alarm next_timeout{[this] { idle.wake_one(); }};
  Time next_timeout_at{};
};

/// Never destroyed: its task is still waiting when the program ends.
NetTask& net_task() {
  static auto* const task = new NetTask;
  return *task;
}

milliseconds whole_ms() {
  return std::chrono::floor<milliseconds>(now());
}

/// Any call into lwIP may have started a timer.
void follow_timeouts() {
  NetTask& task = net_task();
  const Time due = whole_ms() + milliseconds(sys_timeouts_sleeptime());
  if (task.next_timeout.is_set() && task.next_timeout_at == due) return;
  task.next_timeout_at = due;
  task.next_timeout.set_at(std::max(due, now()));
}

/// All of lwIP's standing timers in one wake a second. TCP's runs only while it has connections.
void housekeeping(void* /*unused*/) {
  etharp_tmr();
  ip_reass_tmr();
  ip6_reass_tmr();
  nd6_tmr();
  for (u32_t ms = 0; ms < kHousekeepingMs; ms += MLD6_TMR_INTERVAL) mld6_tmr();
  sys_timeout(kHousekeepingMs, housekeeping, nullptr);
}

void serve() {
  NetTask& task = net_task();
  // Not on the stack, where a deletion of this task would leak it.
  static std::function<void()> job;
  for (;;) {
    if (!task.jobs.empty()) {
      job = std::move(task.jobs.front());
      task.jobs.pop_front();
      job();
    }
    const StackLock lock;
    sys_check_timeouts();
    follow_timeouts();
    if (task.jobs.empty()) task.idle.wait();
  }
}

/// lwIP draws its ports and its delays from the C library.
void seed_lwip() {
  std::array<std::uint8_t, 4> seed{};
  port::random_bytes(seed);
  std::srand(base::ByteReader(seed).be32());
}

port::TaskId net_task_id = port::TaskId::none;

// lwIP has no way back to its first state, so it is started once a process. A power cut takes
// away its task, its interfaces and its connections, which is all that a start makes.
void power_off_network() {
  power_off_sockets();
  power_off_interfaces();
  power_off_routes();
  power_off_packet_path();
  port::EndDevice::power_off_all();
  NetTask& task = net_task();
  task.jobs.clear();
  task.idle.forget();
  task.next_timeout.cancel();
  net_task_id = port::TaskId::none;
}

}  // namespace

void post(std::function<void()> job) {
  net_task().jobs.push_back(std::move(job));
  net_task().idle.wake_one();
}

StackLock::StackLock() {
  port::taskLock();
}

StackLock::~StackLock() {
  follow_timeouts();
  port::taskUnlock();
}

}  // namespace host::net

int port::netLibInit() {
  using namespace host::net;
  static const bool started = [] {
    seed_lwip();
    lwip_init();
    host::clear_at_power_off(power_off_network);
    return true;
  }();
  if (net_task_id != TaskId::none) return OK;
  net_task_id = taskSpawn("tNetTask", kPriority, kStackBytes, serve);
  return started && net_task_id != TaskId::none ? OK : ERROR;
}

// These take the place of the library's own, which want threads and the wall clock.

u32_t sys_now() {
  return static_cast<u32_t>(host::net::whole_ms().count());
}

void sys_check_core_locking() {}

void sys_timeouts_init() {
  sys_timeout(host::net::kHousekeepingMs, host::net::housekeeping, nullptr);
}

/// How lwIP hands on the packets that the telephone sends to itself.
err_t tcpip_try_callback(tcpip_callback_fn function, void* ctx) {
  host::net::post([=] {
    const host::net::StackLock lock;
    function(ctx);
  });
  return ERR_OK;
}
