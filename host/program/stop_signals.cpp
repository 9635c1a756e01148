// Signals as a descriptor.
#include "host/program/stop_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace host {
namespace {

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

int open_signals() {
  // Writing to a closed pipe then fails with an error instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : kSignals) {
    // Under nohup a hang-up is ignored, which blocking it would undo.
    struct sigaction inherited {};
    sigaction(number, nullptr, &inherited);
    if (inherited.sa_handler != SIG_IGN || number != SIGHUP) sigaddset(&signals, number);
  }
  // Blocked signals stay pending for the descriptor instead of ending the process. The mask and
  // the pending signals both outlast `execv`.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  return signalfd(-1, &signals, SFD_CLOEXEC);
}

}  // namespace

StopSignals::StopSignals()
    : descriptor_(open_signals()), watch_(descriptor_, [this] { has_come_ = true; }) {}

StopSignals::~StopSignals() {
  close(descriptor_);
}

// Works only because the signals are blocked. The descriptor is never read, so one already noticed
// still counts.
bool StopSignals::is_pending() {
  sigset_t pending;
  sigpending(&pending);
  return std::ranges::any_of(kSignals,
                             [&](int number) { return sigismember(&pending, number) == 1; });
}

}  // namespace host
