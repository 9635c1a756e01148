// The lab's end of a telephone's control socket.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lab/agenda.h"
#include "lab/lan.h"
#include "lab/process.h"

namespace lab {

struct Event {
  enum class Kind { console, frame, lcd, lamp, reset };

  Kind kind;
  Time at;
  /// What was printed, the port's name, the lamp's name, or the cause of the reset.
  std::string text;
  Frame frame;
  std::vector<std::string> lines;
  int colour = 0;
};

/// A text as JSON.
std::string json_text(std::string_view text);

/// Connects to the telephone that listens at `socket`, and waits for as long as it serves another
/// client, telling `on_wait` why each time that the reason changes. Returns the connection, whose
/// first words have yet to be read. Throws `Remote::Lost` when nothing listens there.
int connect_in_turn(const std::filesystem::path& socket,
                    const std::function<void(const std::string&)>& on_wait);

/// Requests are gathered and sent together, so that a step of the lab costs a telephone one
/// wake-up, and none when it has nothing to do. All times are the lab's.
class Remote {
 public:
  /// Thrown when the telephone has died, or has stopped answering.
  struct Lost : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  /// Connects to the process as soon as it listens, or without one to whatever listens already.
  /// The telephone's clock starts at `start`.
  Remote(Process* process, const std::filesystem::path& socket, Time start,
         std::function<void(Event&)> on_event);
  /// Takes over a connection, such as one of `connect_in_turn`.
  Remote(int connection, Time start, std::function<void(Event&)> on_event);
  ~Remote();
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;

  [[nodiscard]] int descriptor() const { return socket_; }
  /// Where the telephone's manual clock stands.
  [[nodiscard]] Time time() const { return time_; }

  /// Whether the end of a run has yet to be heard of.
  [[nodiscard]] bool is_running() const { return told_ > time_; }

  /// Adds a request to those that are to be sent.
  void ask(std::string_view request);
  /// Asks the telephone to run up to `horizon`; it stops sooner at a frame, or with `attentive` at
  /// any event. A telephone that would only sleep until then is left alone.
  void ask_to_run(Time horizon, bool attentive);

  void send();
  /// Takes the events and replies that have come.
  void receive_waiting() { receive(false); }
  /// Sends, and waits for all replies. Returns the error of the last one, if it was refused.
  std::optional<std::string> settle();

 private:
  void receive(bool wait);
  void enqueue(std::string_view request);
  void enqueue_run(Time until, bool attentive);
  void take_line(std::string_view line);

  int socket_;
  Time start_;
  std::function<void(Event&)> on_event_;
  Time time_;
  /// Where the process's own clock stands: behind `time_` while the telephone is left to sleep.
  Time told_;
  /// It does nothing before this, unless it is asked something.
  Time wakes_at_{};
  std::string unsent_;
  std::string received_;
  int unanswered_ = 0;
  std::optional<std::string> error_;
};

}  // namespace lab
