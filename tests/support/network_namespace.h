// A network of a test's own, and the real programs that run in it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "lab/process.h"

namespace tests {

/// It has no name, so tests cannot collide, and it goes with the last program that is in it.
class NetworkNamespace {
 public:
  /// This thread is in the namespace for a scope, and so are the programs it starts meanwhile.
  class [[nodiscard]] Visit {
   public:
    explicit Visit(const NetworkNamespace& where) : home_(open_own()) {
      if (setns(where.descriptor_, CLONE_NEWNET) != 0) throw std::runtime_error("setns failed");
    }
    ~Visit() { return_to(home_); }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

   private:
    int home_;
  };

  NetworkNamespace() {
    const int home = open_own();
    if (unshare(CLONE_NEWNET) == 0) descriptor_ = open_own();
    return_to(home);
  }
  ~NetworkNamespace() {
    if (exists()) close(descriptor_);
  }
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;

  /// False without privilege.
  [[nodiscard]] bool exists() const { return descriptor_ >= 0; }

  /// For `nsenter --net=` and `ip link set ... netns`.
  [[nodiscard]] std::string path() const {
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(descriptor_);
  }

  /// Runs a shell command that ends at once, such as `ip`. Throws when it fails.
  void configure(const std::string& command) const {
    const Visit visit(*this);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  }

 private:
  static int open_own() { return open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC); }
  static void return_to(int home) {
    setns(home, CLONE_NEWNET);
    close(home);
  }

  int descriptor_ = -1;
};

/// A shell command that runs in a namespace. It stops when this goes, when the test dies, or after
/// five minutes, so it must stay in the foreground.
class Peer {
 public:
  Peer(const NetworkNamespace& where, std::string command, std::filesystem::path log)
      : command_(std::move(command)),
        log_(std::move(log)),
        process_(
            {"nsenter", "--net=" + where.path(), "setpriv", "--pdeathsig", "TERM", "timeout",
             "--preserve-status", "--kill-after=1", "300", "sh", "-c", "exec >&2; " + command_},
            log_) {}

  [[nodiscard]] const std::string& command() const { return command_; }

  /// Its standard output and error, so far.
  [[nodiscard]] std::string output() const {
    std::ostringstream text;
    text << std::ifstream(log_).rdbuf();
    return text.str();
  }
  [[nodiscard]] bool has_printed(std::string_view text) const {
    return output().find(text) != std::string::npos;
  }

  bool has_ended() { return process_.has_ended(); }
  /// Ends it, if need be, with SIGTERM. Says whether its status was 0.
  bool stop() { return process_.finish().empty(); }

 private:
  std::string command_;
  std::filesystem::path log_;
  lab::Process process_;
};

}  // namespace tests
