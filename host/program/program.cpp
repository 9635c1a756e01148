// The life of one start: putting the board together, and the loop that moves its clock.
#include "host/program/program.h"

#include <algorithm>
#include <chrono>

#include "host/kernel/login.h"
#include "host/kernel/simulation.h"
#include "host/program/control.h"
#include "host/program/device.h"
#include "host/program/reset.h"
#include "host/program/stop_signals.h"
#include "host/program/terminal.h"
#include "host/program/watch.h"
#include "port/shell.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// On the real clock, waking costs far more than a tick does, so ticks are run in batches: the
// program sleeps until the earliest alarm is this much overdue, and then runs all that has come
// due, in order. Input wakes it at once, and what is due runs before the input is served. So in a
// call the peer's packets and the batches share the wake-ups.
constexpr Time kMostLate = 10ms;
/// While the processor is at work, someone may be waiting for its answer.
constexpr Time kBusyBatch = 1ms;
/// How soon to offer again what a client had no room for.
constexpr Time kRetrySending = 1ms;

Time steady_time() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

Start recall_start(const port::Image& image, const Options& options) {
  Start start{image.name, options, std::nullopt, options.hold};
  if (const auto cause = kept_number("program.cause")) {
    start.cause = static_cast<ResetCause>(*cause);
    start.hold = static_cast<BootKey>(kept_number("program.hold").value_or(0));
  }
  return start;
}

/// Shows the console on standard output, and everything to the control socket.
class Audience final : public Events {
 public:
  explicit Audience(Events* control) : control_(control != nullptr ? *control : nobody_) {
    report_events_to(this);
  }
  ~Audience() override { report_events_to(nullptr); }
  Audience(const Audience&) = delete;
  Audience& operator=(const Audience&) = delete;

  void console(std::string_view text) override {
    Terminal::print(text);
    control_.console(text);
  }
  void frame(EthernetPort port, base::Bytes frame) override { control_.frame(port, frame); }
  void lcd(std::span<const std::string> lines) override { control_.lcd(lines); }
  void lamp(std::string_view name, int colour) override { control_.lamp(name, colour); }
  void reset(ResetCause cause) override { control_.reset(cause); }

 private:
  Events nobody_;
  Events& control_;
};

class Program {
 public:
  Program(const port::Image& image, const Options& options)
      : start_(recall_start(image, options)),
        terminal_(options.control.empty()),
        control_(options.control.empty() ? nullptr : std::make_unique<Control>(options, devices_)),
        audience_(control_.get()) {}

  ~Program() {
    while (!devices_.empty()) devices_.pop_back();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void power_on(const port::Image& image) {
    // Each start draws other numbers, as it would on a real board.
    if (const auto seed = start_.options.seed) seed_random(*seed + (resets_ << 40U));
    set_boot_flags(start_.options.no_login ? port::kBootFlagNoLogin : 0);
    host::power_on(Time(kept_number("program.now").value_or(0)), image.hardware_init,
                   image.root_task);
    make_devices(start_, devices_);
  }

  void run() {
    const bool real = start_.options.clock == ClockKind::real;
    // A firmware that keeps resetting never ends a run, so each start first takes what has come.
    if (StopSignals::is_pending()) return;
    for (bool first = true; !signals_.has_come(); first = false) {
      if (control_) control_->serve();
      if (control_ && control_->is_finished()) return;
      std::optional<Time> patience = real ? std::optional(time_to_next_batch()) : std::nullopt;
      // Input has just been served, and the processor takes it up at once: whatever that sends
      // goes out with the replies, and a look for more input can wait until then.
      const bool at_once = patience == Time::zero();
      if (!at_once && control_ && !control_->flush()) patience = kRetrySending;
      if (!at_once) Watch::await_input(patience);
      if (real && !first) run_until(std::max(wall_time(), now()));
      if (Watch::serve_input()) last_input_ = now();
    }
  }

  void prepare_reset(ResetCause cause) {
    for (const auto& device : devices_) device->before_reset(cause);
    if (control_) {
      control_->before_reset();
      keep_number("program.hold", static_cast<int>(control_->held_key()));
    }
    keep_number("program.cause", static_cast<int>(cause));
    keep_number("program.resets", static_cast<std::int64_t>(resets_ + 1));
    keep_number("program.now", now().count());
    keep_number("program.epoch", epoch_.count());
    Terminal::restore();
  }

 private:
  [[nodiscard]] Time wall_time() const { return steady_time() - epoch_; }

  [[nodiscard]] Time time_to_next_batch() const {
    const Time next = next_activity();
    if (next <= now()) return last_input_ == now() ? 0ms : now() + kBusyBatch - wall_time();
    return std::min<Time>(next, now() + 1h) + kMostLate - wall_time();
  }

  const Start start_;
  const std::uint64_t resets_ = kept_number("program.resets").value_or(0);
  const Time epoch_{kept_number("program.epoch").value_or(steady_time().count())};
  Time last_input_{};
  StopSignals signals_;
  Terminal terminal_;
  Devices devices_;
  std::unique_ptr<Control> control_;
  Audience audience_;
};

}  // namespace

void run_telephone(const port::Image& image, const Options& options, char* const* argv) {
  Program program(image, options);
  arrange_resets(argv, [&program](ResetCause cause) { program.prepare_reset(cause); });
  program.power_on(image);
  program.run();
}

}  // namespace host
