// Standard input and output, and the modes of a terminal on them.
#include "host/program/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "host/kernel/console.h"

namespace host {
namespace {

std::optional<termios> found_modes;

/// Reading its terminal would stop a job that runs in the background.
bool in_background() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground > 0 && foreground != getpgrp();
}

void take_terminal() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  found_modes = modes;
  modes.c_lflag &= ~tcflag_t{ICANON | ECHO};
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  // A telephone that was stopped would leave the user's shell with these modes.
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);

  struct sigaction on_abort {};
  on_abort.sa_handler = [](int) { Terminal::restore(); };
  sigaction(SIGABRT, &on_abort, nullptr);
}

}  // namespace

Terminal::Terminal(bool sole_input) : sole_input_(sole_input) {
  if (in_background()) return;
  take_terminal();
  watch_.emplace(STDIN_FILENO, [this] { read_input(); });
}

void Terminal::read_input() {
  std::array<char, 4096> buffer;
  const ssize_t count = read(STDIN_FILENO, buffer.data(), buffer.size());
  if (count > 0) {
    console_type({buffer.data(), static_cast<std::size_t>(count)});
  } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
    watch_.reset();
    if (sole_input_) console_end_input();
  }
}

void Terminal::print(std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(STDOUT_FILENO, text.data(), text.size());
    if (count <= 0) return;  // A serial port goes on sending when nobody listens.
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

void Terminal::restore() {
  if (found_modes) tcsetattr(STDIN_FILENO, TCSANOW, &*found_modes);
}

}  // namespace host
