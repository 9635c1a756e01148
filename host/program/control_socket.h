// The control socket as a carrier of lines, to one client at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/program/watch.h"

namespace host {

/// Nothing here blocks but `drain`. The client, and all that is on its way, outlive a reset. A
/// second client is told with one error line that another is connected, and is sent away.
class ControlSocket {
 public:
  /// A line that is longer is cut to one character more than this.
  static constexpr std::size_t kLongestLine = 256 * 1024;

  /// Throws `std::runtime_error` when it cannot listen at `path`.
  ControlSocket(std::string path, std::function<void()> on_connect);
  ~ControlSocket();
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

  [[nodiscard]] bool has_client() const { return client_ >= 0; }
  /// The client will send nothing more, or has stopped reading.
  [[nodiscard]] bool client_is_done() const { return has_client() && !reading_; }
  /// Lets the next client in.
  void dismiss_client();

  std::optional<std::string> next_line();

  /// Adds to what the next flush sends.
  void send(std::string_view text);
  /// Sends what the client has room for, and says whether that was all.
  bool flush();
  /// Sends everything, unless the client takes nothing for a second.
  void drain();

  void before_reset();

 private:
  void accept_client();
  void adopt(int client);
  void receive();

  std::string path_;
  std::function<void()> on_connect_;
  int listener_;
  int client_ = -1;
  std::optional<Watch> accepting_;
  std::optional<Watch> reading_;
  std::string received_;
  std::size_t taken_ = 0;
  std::string unsent_;
};

}  // namespace host
