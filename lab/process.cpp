// Starting and ending child processes.
#include "lab/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

namespace lab {
namespace {

using namespace std::chrono_literals;

// Counted from the call of `finish`; after it, SIGTERM gives way to SIGKILL.
constexpr auto kTimeToEnd = 20s;
// The status by which shells, too, report a command that could not be run.
constexpr int kCannotExecute = 127;

// Runs in the child after the fork and never returns: it either turns into the command or exits.
[[noreturn]] void become(const std::vector<std::string>& command, const char* errors) {
  // The kernel keeps this setting across `execvp`, so it still holds for the command.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Ctrl-C is for the lab, which then ends its telephones in order.
  setpgid(0, 0);
  // The descriptor itself closes on `execvp`, but the copies made by `dup2` do not inherit that
  // flag and stay open.
  const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  dup2(nothing, STDIN_FILENO);
  dup2(nothing, STDOUT_FILENO);
  dup2(open(errors, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), STDERR_FILENO);

  // `execvp` wants a null-terminated array of pointers. They point into `command`, which must
  // outlive the call.
  std::vector<char*> words;
  words.reserve(command.size() + 1);
  for (const std::string& word : command) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  execvp(words.front(), words.data());
  // Reached only when `execvp` fails. Standard error is already the file `errors`, so the reason
  // is found there.
  std::perror(words.front());
  // Unlike `exit`, this neither runs the parent's exit handlers nor flushes output buffers copied
  // by the fork.
  _exit(kCannotExecute);
}

}  // namespace

std::filesystem::path program_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

Process::Process(const std::vector<std::string>& command, const std::filesystem::path& errors)
    : id_(fork()) {
  if (id_ < 0) throw std::system_error(errno, std::generic_category(), "cannot start a process");
  if (id_ == 0) become(command, errors.c_str());
}

bool Process::has_ended() {
  int status = 0;
  // `waitpid` gives 0 while the child runs. The status can be collected only once, so it is kept,
  // and the id is not waited for again after the system may have reused it.
  if (!status_ && waitpid(id_, &status, WNOHANG) != 0) status_ = status;
  return status_.has_value();
}

std::string Process::finish() {
  // Checking first keeps the signal from going to an id that has already been collected.
  if (!has_ended()) kill(id_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kTimeToEnd;
  while (!has_ended()) {
    if (std::chrono::steady_clock::now() > deadline) kill(id_, SIGKILL);
    std::this_thread::sleep_for(500us);
  }
  // The status is kept, so a second call, such as the destructor's, returns the same answer at
  // once.
  const int status = status_.value_or(0);
  if (WIFSIGNALED(status)) return std::string("ended by the signal ") + strsignal(WTERMSIG(status));
  return status == 0 ? "" : "ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace lab
