// The one place where the program sleeps.
#include "host/program/watch.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace host {
namespace {

// Holds bare pointers, so each watch must stay at its address and remove itself when destroyed.
std::vector<Watch*> watches;

}  // namespace

Watch::Watch(int descriptor, std::function<void()> on_readable)
    : descriptor_(descriptor), on_readable_(std::move(on_readable)) {
  watches.push_back(this);
}

Watch::~Watch() {
  std::erase(watches, this);
}

// Without `patience` it waits for as long as it takes; a negative one, from a batch already
// overdue, only looks. 1.5 s is split into 1 s and 500000000 ns.
void Watch::await_input(std::optional<std::chrono::nanoseconds> patience) {
  static std::vector<pollfd> polled;
  polled.clear();
  for (const Watch* watch : watches) polled.push_back({watch->descriptor_, POLLIN, 0});

  constexpr std::int64_t kSecond = 1'000'000'000;
  const std::int64_t nanoseconds = patience ? std::max<std::int64_t>(patience->count(), 0) : 0;
  const timespec timeout{nanoseconds / kSecond, nanoseconds % kSecond};
  if (ppoll(polled.data(), polled.size(), patience ? &timeout : nullptr, nullptr) <= 0) return;
  // Both lists still have the same order, as nothing runs in between. Hang-ups and errors count as
  // ready too.
  for (std::size_t i = 0; i < polled.size(); ++i) watches[i]->ready_ = polled[i].revents != 0;
}

bool Watch::serve_input() {
  // An action may add and remove watches, its own among them, so each search begins afresh.
  for (bool served = false;; served = true) {
    const auto ready = std::ranges::find(watches, true, &Watch::ready_);
    if (ready == watches.end()) return served;
    (*ready)->ready_ = false;
    // Copied because the action may destroy its own watch, as `Terminal::read_input` does at the
    // end of input.
    const std::function<void()> action = (*ready)->on_readable_;
    action();
  }
}

}  // namespace host
