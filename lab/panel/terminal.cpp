// Taking the terminal over, and giving it back.
#include "lab/panel/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <stdexcept>
#include <string_view>

namespace lab {
namespace {

// Curses waits this long after an Escape byte to tell the key alone from the start of a longer key
// sequence.
constexpr int kEscapeDelayMs = 25;

// A signal handler may safely write little more than this type, so the handler only sets it and
// `stop_requested` reads it.
volatile std::sig_atomic_t stop = 0;

void use_utf8() {
  std::setlocale(LC_CTYPE, "");
  // Curses takes its character set from the locale, so this must be settled before `newterm`.
  if (nl_langinfo(CODESET) != std::string_view("UTF-8")) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void catch_signals() {
  for (const int request : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    std::signal(request, [](int) { stop = 1; });
  }
  for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) {
    std::signal(crash, [](int number) {
      // With the default action back in place, raising the signal again ends the process by that
      // same signal, and its parent sees the true cause.
      std::signal(number, SIG_DFL);
      endwin();  // NOLINT(bugprone-signal-handler): the process is lost; the terminal need not be.
      std::raise(number);
    });
  }
}

}  // namespace

Terminal::Terminal() {
  use_utf8();
  catch_signals();
  // `newterm` reports failure by returning null, where `initscr` would end the program.
  if (!is_present() || newterm(nullptr, stdout, stdin) == nullptr) {
    throw std::runtime_error("the front panel needs a terminal");
  }
  // Ctrl-C now comes as a key and not as SIGINT; the handlers still serve signals sent from
  // elsewhere.
  raw();
  noecho();
  keypad(stdscr, true);
  // Reading a key returns at once when there is none, so input can be polled between other work.
  nodelay(stdscr, true);
  set_escdelay(kEscapeDelayMs);
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED, nullptr);
  // Without a click interval, curses reports the press and the release separately instead of
  // waiting to join them into a click.
  mouseinterval(0);
  start_color();
  use_default_colors();
}

Terminal::~Terminal() {
  endwin();
}

bool Terminal::is_present() {
  return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
}

bool Terminal::stop_requested() {
  return stop != 0;
}

}  // namespace lab
