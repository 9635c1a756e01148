// Moving telephones and servers through time together.
//
// On the manual clock the lab goes in steps. All telephones run at once towards a horizon, each
// stopping early at a frame of its own, or where a voice packet is due to reach it. The lab's time
// is that of the hindmost, and only what has happened by then is passed on, so nothing is ever
// heard before it was said.
#include "lab/lab.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "lab/remote.h"

namespace lab {
namespace {

using namespace std::chrono_literals;

/// For so long after a contact, its consequences are awaited in the shortest steps.
constexpr Time kAlert = 500ms;
/// After that a step is this fraction of the further quiet.
constexpr int kQuietPerStride = 8;
/// A broadcast is mostly of no concern. Whoever it does concern answers within this time.
constexpr Time kTimeToAnswer = 3ms;
constexpr Time kLongestUnasked = 100ms;
constexpr Time kLongestStep = 60s;

}  // namespace

Lab::Folder::Folder() {
  std::string pattern = std::filesystem::temp_directory_path() / "orv-lab-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
  }
  path = pattern;
}

Lab::Folder::~Folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

Lab::Lab(LabSetup setup) : setup_(setup), lan_(agenda_, setup.seed) {}

Lab::~Lab() = default;

Telephone& Lab::add_telephone(const TelephoneSetup& setup) {
  const std::size_t index = telephones_.size();
  std::unique_ptr<Telephone> phone(new Telephone(
      *this, setup.name.empty() ? "telephone" + std::to_string(index + 1) : setup.name, index));
  phone->start(setup, index);
  return *telephones_.emplace_back(std::move(phone));
}

Telephone& Lab::attach(const std::filesystem::path& socket, std::string name,
                       const std::function<void(const std::string&)>& on_wait) {
  if (name.empty()) name = "the telephone at " + socket.string();
  std::unique_ptr<Telephone> phone(new Telephone(*this, std::move(name), telephones_.size()));
  phone->connect(socket, on_wait);
  return *telephones_.emplace_back(std::move(phone));
}

void Lab::run(Time duration) {
  const Time limit = begin_run() + duration;
  while (now() < limit) step(limit, false);
}

bool Lab::run_until(const std::function<bool()>& done, Time limit) {
  const Time end = begin_run() + limit;
  while (!done()) {
    if (now() >= end) return false;
    step(std::min(end, now() + kLongestUnasked), true);
  }
  draw_level();
  return true;
}

void Lab::watch(int descriptor, std::function<void()> on_readable) {
  if (on_readable) {
    watched_[descriptor] = std::move(on_readable);
  } else {
    watched_.erase(descriptor);
  }
}

Time Lab::begin_run() {
  agenda_.advance_to(setup_.clock == Clock::real ? wall_time() : now());
  return now();
}

void Lab::step(Time limit, bool attentive) {
  if (setup_.clock == Clock::real) return follow(std::min(limit, agenda_.next().value_or(limit)));
  const Time horizon = std::min(limit, agenda_.next_leading().value_or(limit));
  // Those that stopped early catch up before the others go on, or a telephone that sends often
  // would have them all woken as often.
  if (horizon_ <= now()) horizon_ = std::min(horizon, now() + stride());
  step_together(std::min(horizon, horizon_), attentive);
}

void Lab::step_together(Time horizon, bool attentive) {
  const bool in_company = has_company();
  for (const auto& phone : telephones_) {
    // One that has sent a frame waits for the lab to get there, and for any answer.
    if (!phone->is_on() || !phone->leaving_.empty()) continue;
    const Time voice_stop = std::max(phone->voice_.next_stop(now()), now() + setup_.finest_step);
    const Time stop = in_company ? std::min(horizon, voice_stop) : horizon;
    if (phone->remote_->time() >= stop) continue;
    phone->remote_->ask_to_run(stop, attentive);
    phone->remote_->send();
  }
  Time hindmost = horizon;
  for (const auto& phone : telephones_) {
    if (!phone->is_on()) continue;
    if (phone->remote_->is_running()) phone->guarded([&] { phone->remote_->settle(); });
    hindmost = std::min(hindmost, phone->remote_->time());
  }
  agenda_.advance_to(hindmost);
}

void Lab::draw_level() {
  if (setup_.clock == Clock::real) return;
  Time foremost = now();
  for (const auto& phone : telephones_) {
    if (phone->is_on()) foremost = std::max(foremost, phone->remote_->time());
  }
  while (now() < foremost) step(foremost, false);
  horizon_ = now();
}

bool Lab::has_company() const {
  return std::ranges::count_if(telephones_, &Telephone::is_on) > 1;
}

Time Lab::stride() const {
  if (!has_company()) return kLongestStep;
  const Time quiet = now() < answers_until_ ? 0ms : now() - last_contact_ - kAlert;
  return std::max({std::min(quiet / kQuietPerStride, setup_.slack), setup_.finest_step, 1ms});
}

void Lab::note_broadcast() {
  answers_until_ = std::max(now(), horizon_) + kTimeToAnswer;
}

void Lab::follow(Time limit) {
  std::vector<pollfd> polled;
  for (const auto& phone : telephones_) {
    if (phone->is_on()) phone->remote_->send();
    polled.push_back({phone->is_on() ? phone->remote_->descriptor() : -1, POLLIN, 0});
  }
  const std::size_t phones = polled.size();
  for (const auto& [descriptor, action] : watched_) polled.push_back({descriptor, POLLIN, 0});
  const Time patience = std::clamp(limit - wall_time(), 0ms, kLongestStep);
  poll(polled.data(), polled.size(), static_cast<int>(patience.count()));

  agenda_.advance_to(wall_time());
  for (std::size_t i = 0; i < polled.size(); ++i) {
    if (polled[i].revents == 0) continue;
    if (i < phones) {
      Telephone& phone = *telephones_[i];
      if (phone.is_on()) phone.guarded([&] { phone.remote_->receive_waiting(); });
    } else if (const auto found = watched_.find(polled[i].fd); found != watched_.end()) {
      const std::function<void()> action = found->second;
      action();
    }
  }
  agenda_.advance_to(wall_time());
}

Time Lab::wall_time() const {
  return std::chrono::floor<Time>(std::chrono::steady_clock::now() - began_);
}

}  // namespace lab
