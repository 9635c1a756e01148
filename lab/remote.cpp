// Requests to a telephone, and its replies and events from JSON.
#include "lab/remote.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "base/hex.h"

namespace lab {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

/// Of the wall clock. A telephone that is silent for so long is in a loop that costs no time.
constexpr std::chrono::seconds kPatience = 120s;

/// A telephone that serves a client tells it the display at once.
constexpr int kFirstWordsMs = 1000;
// The pause before a telephone that refused the connection is asked again.
constexpr std::chrono::seconds kBetweenTries = 1s;

// With a process, tries again until it listens, ends, or `kPatience` has passed. Without one, a
// single failure is final, as nobody is known to be starting.
int connect_to(Process* process, const std::string& path) {
  sockaddr_un address{.sun_family = AF_UNIX};
  // The structure starts zeroed and the copy stops one byte short, so the path stays terminated.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (process == nullptr || process->has_ended() || std::chrono::steady_clock::now() > deadline) {
      close(connection);
      throw Remote::Lost(process != nullptr ? "did not start" : "is not listening");
    }
    std::this_thread::sleep_for(500us);
  }
  // A blocking call that exceeds this fails with EAGAIN, which `receive` reports as a telephone
  // that does not answer.
  const timeval patience{kPatience.count(), 0};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  return connection;
}

/// Why the telephone will not serve this connection, judged by its first words, which are left
/// to be read. Nothing when it serves it.
std::optional<std::string> refusal_in(int connection) {
  std::array<char, 4096> first{};
  const ssize_t count = recv(connection, first.data(), first.size(), MSG_PEEK);
  if (count <= 0) return "it hung up on this one";
  const std::string_view words(first.data(), static_cast<std::size_t>(count));
  if (!words.starts_with(R"({"error")")) return std::nullopt;
  // Parsing without exceptions gives a discarded value for a broken or incomplete line, and the
  // raw words are then quoted instead.
  const Json line = Json::parse(words.substr(0, words.find('\n')), nullptr, false);
  const bool readable = line.is_object() && line.at("error").is_string();
  return "it turned this one away, saying \"" +
         (readable ? line.at("error").get<std::string>() : std::string(words)) + '"';
}

std::optional<Event> read_event(const Json& line, Time at) {
  using enum Event::Kind;
  const auto& kind = line.at("event").get_ref<const std::string&>();
  if (kind == "frame") {
    const auto& hex = line.at("hex").get_ref<const std::string&>();
    // Two hex digits make a byte, so 120 digits need a frame of 60.
    Event event{frame, at, line.at("port"), Frame(hex.size() / 2)};
    base::from_hex(hex, event.frame);
    return event;
  }
  if (kind == "console") return Event{console, at, line.at("text")};
  if (kind == "lcd") return Event{.kind = lcd, .at = at, .lines = line.at("lines")};
  if (kind == "lamp") return Event{lamp, at, line.at("name"), {}, {}, line.at("colour")};
  if (kind == "reset") return Event{reset, at, line.at("cause")};
  // An event of another kind is passed over, and `take_line` tells nobody of it.
  return std::nullopt;
}

}  // namespace

std::string json_text(std::string_view text) {
  // Bytes that are not valid UTF-8 become replacement characters; by default the library would
  // throw.
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

int connect_in_turn(const std::filesystem::path& socket,
                    const std::function<void(const std::string&)>& on_wait) {
  std::string told;
  const auto tell = [&](const std::string& why) {
    // Stores the new reason and compares it with the old one, so a refusal repeated every second
    // is told once.
    if (std::exchange(told, why) != why) on_wait(why);
  };
  for (;;) {
    const int connection = connect_to(nullptr, socket);
    pollfd first{connection, POLLIN, 0};
    // Goes round on a timeout and also when `poll` fails, as on an interrupting signal. A hang-up
    // counts as ready, and `refusal_in` then recognises it.
    for (int ready = 0; ready <= 0;) {
      // In the queue of a telephone that serves another client, to be served next.
      ready = poll(&first, 1, kFirstWordsMs);
      if (ready == 0) {
        tell("it serves another client, such as a panel or a test, and serves one at a time");
      }
    }
    const std::optional<std::string> refusal = refusal_in(connection);
    if (!refusal) return connection;
    close(connection);
    tell(*refusal + ", and is asked again each second");
    std::this_thread::sleep_for(kBetweenTries);
  }
}

Remote::Remote(Process* process, const std::filesystem::path& socket, Time start,
               std::function<void(Event&)> on_event)
    : Remote(connect_to(process, socket), start, std::move(on_event)) {}

// All clocks begin equal, so no run is outstanding and nothing has to be caught up.
Remote::Remote(int connection, Time start, std::function<void(Event&)> on_event)
    : socket_(connection),
      start_(start),
      on_event_(std::move(on_event)),
      time_(start),
      told_(start) {}

Remote::~Remote() {
  close(socket_);
}

void Remote::ask(std::string_view request) {
  // The process may lag behind because its sleep was skipped, and must catch up before the request
  // to carry it out at the right time. With `told_` at 100 and `time_` at 250, a run of 150 ms
  // goes first.
  if (told_ < time_) enqueue_run(time_, false);
  enqueue(request);
  // The request may give the telephone something to do, so its earlier word on when it wakes no
  // longer counts, and the next `ask_to_run` really sends a run.
  wakes_at_ = {};
}

void Remote::ask_to_run(Time horizon, bool attentive) {
  if (horizon <= time_) return;
  // If it wakes at 500, a horizon of 400 only moves `time_`, and `told_` stays behind. A horizon
  // of exactly 500 must be run, since something is due then.
  if (horizon < wakes_at_) {
    time_ = horizon;
  } else {
    enqueue_run(horizon, attentive);
  }
}

void Remote::enqueue(std::string_view request) {
  unsent_.append(request).push_back('\n');
  // Each request gets one reply, which `take_line` counts off; `settle` waits for this to reach
  // zero.
  ++unanswered_;
}

// The length is counted from `told_`, so it includes any sleep that was skipped.
void Remote::enqueue_run(Time until, bool attentive) {
  // Only a run that may end early needs to be told what came of it.
  const char* const ending = until == time_ ? "}"
                             : attentive    ? R"(,"peek":true,"until":"event"})"
                                            : R"(,"peek":true})";
  enqueue(R"({"do":"run","ms":)" + std::to_string((until - told_).count()) + ending);
  // For a run past `time_`, this puts `told_` ahead, which is what `is_running` looks at until the
  // reply sets both clocks.
  told_ = until;
}

void Remote::send() {
  // The telephone never stops reading for want of a reader, so this cannot lock up.
  while (!unsent_.empty()) {
    // Without this flag, writing to a telephone that has died would raise SIGPIPE and end the lab.
    const ssize_t count = ::send(socket_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return unsent_.clear();  // Receiving finds out why, after its last words.
    // The socket may take only a part; the rest goes in the next round.
    unsent_.erase(0, static_cast<std::size_t>(count));
  }
}

void Remote::receive(bool wait) {
  std::array<char, 16 * 1024> buffer;
  const ssize_t count = recv(socket_, buffer.data(), buffer.size(), wait ? 0 : MSG_DONTWAIT);
  // An interrupted wait returns with nothing, which is harmless because `settle` calls again while
  // replies are due.
  if (count < 0 && (errno == EINTR || (errno == EAGAIN && !wait))) return;
  if (count <= 0) throw Lost(count < 0 && errno == EAGAIN ? "does not answer" : "has died");
  received_.append(buffer.data(), static_cast<std::size_t>(count));

  // `rest` looks into `received_`, so that string must not change until the lines are taken; an
  // event handler must therefore not lead to another `receive`.
  std::string_view rest = received_;
  while (rest.find('\n') != std::string_view::npos) take_line(base::take_field(rest, '\n'));
  // Keeps the unfinished last line, to be completed by the next bytes.
  received_.erase(0, received_.size() - rest.size());
}

std::optional<std::string> Remote::settle() {
  send();
  while (unanswered_ > 0) receive(true);
  // Clears the error too, so that it is not returned again by a later call.
  return std::exchange(error_, std::nullopt);
}

void Remote::take_line(std::string_view line) {
  const Json json = Json::parse(line);
  const auto time_of = [&](const char* field) {
    // The telephone counts from its own start: with `start_` at 5000, its 20 is 5020 for the lab.
    return start_ + Time(json.at(field).get<Time::rep>());
  };
  if (json.contains("event")) {
    // Events come unasked, so they leave `unanswered_` alone.
    if (auto event = read_event(json, time_of("ms"))) on_event_(*event);
    return;
  }
  --unanswered_;
  // A reply without an error wipes out an earlier one, so only the last reply's error survives.
  error_ =
      json.contains("error") ? std::optional(json.at("error").get<std::string>()) : std::nullopt;
  if (json.contains("next")) {
    // A run may stop early. When one asked up to 500 stops at 320, both clocks go to 320, and the
    // remainder must be asked for anew.
    time_ = told_ = time_of("ms");
    wakes_at_ = time_of("next");
  }
}

}  // namespace lab
