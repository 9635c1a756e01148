// Turning taps into presses and releases that the telephone has time to see.
#include "lab/panel/seat.h"

#include <stdexcept>
#include <utility>

namespace lab {
namespace {

using namespace std::chrono_literals;

constexpr Time kBetweenKeys = 70ms;
constexpr Time kHookSettles = 300ms;

// Letting go of a key that is up changes nothing, and is refused by a model that lacks it.
bool has_key(Telephone& phone, const Cap& cap) {
  try {
    phone.key_up(cap.name);
    return true;
  } catch (const std::runtime_error&) {
    if (!phone.is_on()) throw;
    return false;
  }
}

}  // namespace

Seat::Seat(Agenda& agenda, Telephone& phone, std::string title, std::function<std::string()> status)
    : phone_(phone),
      title_(std::move(title)),
      status_(std::move(status)),
      caps_{&kHandset},
      timer_(agenda, [this] { move_on(); }) {
  for (const Cap& cap : faceplate()) {
    if (has_key(phone, cap)) caps_.push_back(&cap);
  }
}

void Seat::tap(const Cap& cap, Time held) {
  holding_ = false;
  taps_.push_back({&cap, held});
  if (!timer_.is_running()) move_on();
}

void Seat::hold(const Cap& cap) {
  tap(cap, kShortPress);
  holding_ = true;
}

void Seat::release() {
  holding_ = false;
  if (!timer_.is_running()) move_on();
}

void Seat::move_on() {
  if (pressed_ == nullptr && !taps_.empty()) {
    begin(taps_.front());
    taps_.pop_front();
  } else if (pressed_ != nullptr && (!holding_ || !taps_.empty())) {
    phone_.key_up(std::exchange(pressed_, nullptr)->name);
    timer_.start(kBetweenKeys);
  }
}

void Seat::begin(const Tap& tap) {
  if (tap.cap == &kHandset) {
    lifted_ = !lifted_;
    phone_.set_hook(lifted_);
    timer_.start(kHookSettles);
  } else {
    pressed_ = tap.cap;
    phone_.key_down(tap.cap->name);
    timer_.start(tap.held);
  }
}

}  // namespace lab
